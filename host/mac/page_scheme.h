// The page's own URI scheme (velto://localhost/...), answered from the files
// embedded in the program, with the same headers as on Linux.
#pragma once

#include <span>

#include "host/assets.h"
#include "host/mac/sdk.h"

@interface VeltoPageScheme : NSObject <WKURLSchemeHandler>
- (instancetype)initWithFiles:(std::span<const velto::EmbeddedFile>)files;
@end
