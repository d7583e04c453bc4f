# make run   installs what is missing, builds the program, and starts the banner.
# make test  installs what is missing, builds everything else, and runs every test.
# make test-desktops  runs the banner on the real desktops' compositors (KWin,
#            GNOME Shell), headless; their packages are installed first.
BUILD  ?= build
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build run test test-cpp test-page test-browser test-app test-desktops bench install package clean

all: build

deps:
	@scripts/deps.sh

# The developer's build tree has the tests configured; `make run` still
# builds only the program.
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velto

run: build
	scripts/run.sh $(BUILD)

# A tree configured by a plain `cmake` has the tests off; turn them on.
test: deps $(BUILD)/build.ninja
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) --no-print-directory test-cpp test-page test-browser test-app

test-cpp:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-page:
	npm --prefix frontend test

test-browser:
	@if ls frontend/browser-tests/*.test.mjs >/dev/null 2>&1; then \
	  VELTO_BUILD=$(abspath $(BUILD)) npm --prefix frontend run test:browser; \
	else echo "browser tests: none yet"; fi

test-app:
	tests/app/run.sh $(abspath $(BUILD))

# Kept out of `make test`: two desktops' worth of packages, and each run
# starts a whole compositor.
test-desktops: deps $(BUILD)/build.ninja
	@scripts/deps.sh --desktops
	cmake --build $(BUILD) -j $(JOBS) --target velto
	tests/desktops/run.sh $(abspath $(BUILD))

bench: deps $(BUILD)/build.ninja
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	scripts/bench.sh $(BUILD)

# A stripped install of the program and its files under PREFIX.
install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velto velto-headless velto_docs
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The .deb and the updater's .tar.gz, in $(BUILD)/packages.
package: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velto velto-headless velto_docs
	cpack --config $(BUILD)/CPackConfig.cmake -B $(abspath $(BUILD))/packages

clean:
	rm -rf $(BUILD) frontend/dist
