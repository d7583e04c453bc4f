#include "host/gtk/app.h"

int main() { return velto::run_application(); }
