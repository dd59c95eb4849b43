# Set-up and everyday commands. Each goal installs what it needs and is
# missing on a Debian machine first, so a fresh clone needs nothing else.

# CI builds with -Werror in a folder of its own, so that it and a local
# `make test` do not rebuild each other's trees.
BUILD_DIR ?= $(if $(CI),build-ci,build)
SAN_BUILD_DIR ?= build-sanitize
FUZZ_BUILD_DIR ?= build-fuzz
WINDOWS_BUILD_DIR ?= build-windows
WEB_BUILD_DIR ?= build-web
# What make windows-folder makes (and zips beside it).
VERSION := $(lastword $(shell grep -o 'KestrinMediaConverter VERSION [0-9.]*' CMakeLists.txt))
WINDOWS_FOLDER = $(WINDOWS_BUILD_DIR)/windows-folder/kestrin-media-converter-$(VERSION)-windows-x64
FUZZ_SECONDS ?= 600
# The picture fuzzer runs FUZZ_SECONDS for each of these, from the seeds in
# fuzz/seeds/ of that kind.
FUZZ_FORMATS ?= bmp png jpg gif
# Extra libFuzzer flags, e.g. FUZZ_FLAGS=-jobs=2 or a crash file to replay.
FUZZ_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# CI treats every warning as an error; a local build only shows them.
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps configure build test run test-sanitize test-windows windows-folder web test-web package package-check fuzz bench format clean

# The package sets of scripts/install-deps.sh that the goals on the command
# line need: building and running the programs take only the build set.
SETS_test = $(if $(CI),ci,test) web
SETS_test-sanitize = test
SETS_web = web
SETS_test-web = test web
SETS_package = web
SETS_package-check = ci web
SETS_test-windows = ci
SETS_windows-folder = ci
SETS_bench = bench
SETS_format = format
DEPS_SETS = build $(foreach goal,$(MAKECMDGOALS),$(SETS_$(goal)))
# GoogleTest comes with the test set: `make test` must build the tests, other
# goals build them where GoogleTest is installed.
BUILD_TESTS = $(if $(filter test,$(MAKECMDGOALS)),ON,AUTO)
# The package carries the page of `make web` as one file.
WEB_PAGE = $(if $(filter package package-check,$(MAKECMDGOALS)),$(CURDIR)/$(WEB_BUILD_DIR)/site/kestrin-convert.html)
# emscripten's tools take their modules from Debian's folder, which a Node
# from elsewhere does not search.
WEB_ENV = NODE_PATH=$${NODE_PATH:-/usr/share/nodejs}

all: build

deps:
	./scripts/install-deps.sh $(DEPS_SETS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKESTRIN_WERROR=$(WERROR) \
	  -DKESTRIN_BUILD_TESTS=$(BUILD_TESTS) -DKESTRIN_WEB_PAGE=$(WEB_PAGE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The page's browser tests run once, here: not in the sanitizer or Windows passes.
test: build web
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	./scripts/test-web.sh $(WEB_BUILD_DIR) $(BUILD_DIR)
# CI runs the whole suite once more under the sanitizers, builds and checks
# the Debian package, then runs the Windows build under Wine.
ifneq ($(CI),)
	$(MAKE) test-sanitize
	$(MAKE) package-check
	$(MAKE) test-windows
endif

# Without a display this fails at once, saying how to start the window.
run:
	@./scripts/run-window.sh --check-display
	$(MAKE) build
	./scripts/run-window.sh $(BUILD_DIR)

# The page: the engine, kestrin-convert's option parsing and run, and the
# picture libraries (built once from Debian's sources) compiled by emscripten
# into $(WEB_BUILD_DIR)/site: index.html with its files, and the
# self-contained kestrin-convert.html.
web: deps
	./scripts/build-web-picture-libs.sh $(WEB_BUILD_DIR)
	$(WEB_ENV) cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-web.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKESTRIN_WERROR=$(WERROR) -DKESTRIN_BUILD_WINDOW=OFF \
	  -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_BENCH=OFF -DKESTRIN_STATIC_PICTURE_LIBS=ON
	$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

# The page's browser tests alone (make test runs them too).
test-web: build web
	./scripts/test-web.sh $(WEB_BUILD_DIR) $(BUILD_DIR)

# The Debian package of everything `cmake --install` puts in place, the page
# among it.
package: web build
	cd $(BUILD_DIR) && cpack -G DEB

package-check: package
	./scripts/check-package.sh $(BUILD_DIR)

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON -DKESTRIN_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(SAN_BUILD_DIR) --output-on-failure -j $(JOBS)

# The engine, kestrin-convert.exe, the window kestrin-media-converter.exe and
# their tests cross-built with MinGW-w64, and the folder a Windows user
# unpacks (make windows-folder), checked import by import. Qt for Windows
# comes from the cache that scripts/build-windows-qt.sh fills (from the
# archive in ../shared/qt6-windows, or built once); the picture libraries are
# built in the build folder from Debian's sources.
windows-folder: deps
	./scripts/build-windows-picture-libs.sh $(WINDOWS_BUILD_DIR)
	qt=$$(JOBS=$(JOBS) ./scripts/build-windows-qt.sh) && \
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKESTRIN_WERROR=$(WERROR) -DKESTRIN_WINDOWS_QT="$$qt" \
	  -DKESTRIN_BUILD_BENCH=OFF -DKESTRIN_STATIC_PICTURE_LIBS=ON
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)
	./scripts/windows-folder.sh $(WINDOWS_BUILD_DIR) "$$(./scripts/build-windows-qt.sh)" >/dev/null
	./scripts/check-windows-folder.sh $(WINDOWS_FOLDER)

# Then the tests under Wine, whose prefix lives in the build folder, and the
# window started from the folder on a virtual display.
test-windows: windows-folder
	./scripts/wine-prefix.sh $(WINDOWS_BUILD_DIR)/wine-prefix
	env -u DISPLAY WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD_DIR)/wine-prefix WINEDEBUG=-all \
	  ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure -j $(JOBS)
	./scripts/window-smoke.sh windows $(WINDOWS_FOLDER) $(WINDOWS_BUILD_DIR)/wine-prefix \
	  $(WINDOWS_BUILD_DIR)/window-smoke

# One libFuzzer worker for FUZZ_SECONDS over whole conversion runs: the
# window's bitmaps, each picture format, then kestrin-convert's own command
# line. The corpora grow in $(FUZZ_BUILD_DIR); a failing input lands in
# $(FUZZ_BUILD_DIR)/artifacts and belongs in tests/fuzz-regressions (see its README).
fuzz:
	./scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKESTRIN_FUZZ=ON -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_WINDOW=OFF \
	  -DKESTRIN_BUILD_BENCH=OFF -DKESTRIN_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target kestrin_fuzz_run kestrin_fuzz_seeds \
	  kestrin_fuzz_pictures kestrin_fuzz_command_line kestrin_fuzz_command_line_seeds
	rm -rf $(FUZZ_BUILD_DIR)/seeds
	$(FUZZ_BUILD_DIR)/fuzz/kestrin_fuzz_seeds $(FUZZ_BUILD_DIR)/seeds
	mkdir -p $(FUZZ_BUILD_DIR)/corpus $(FUZZ_BUILD_DIR)/artifacts
	$(FUZZ_BUILD_DIR)/fuzz/kestrin_fuzz_run -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/bmp.dict \
	  -max_len=8192 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD_DIR)/artifacts/ $(FUZZ_FLAGS) \
	  $(FUZZ_BUILD_DIR)/corpus $(FUZZ_BUILD_DIR)/seeds
	for format in $(FUZZ_FORMATS); do \
	  mkdir -p $(FUZZ_BUILD_DIR)/pictures/$$format/seeds $(FUZZ_BUILD_DIR)/pictures/$$format/corpus && \
	  cp fuzz/seeds/*.$$format $(FUZZ_BUILD_DIR)/pictures/$$format/seeds/ && \
	  { [ $$format != bmp ] || cp $(FUZZ_BUILD_DIR)/seeds/*.bmp $(FUZZ_BUILD_DIR)/pictures/bmp/seeds/; } && \
	  $(FUZZ_BUILD_DIR)/fuzz/kestrin_fuzz_pictures -max_total_time=$(FUZZ_SECONDS) \
	    -dict=fuzz/picture.dict -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/artifacts/$$format- $(FUZZ_FLAGS) \
	    $(FUZZ_BUILD_DIR)/pictures/$$format/corpus $(FUZZ_BUILD_DIR)/pictures/$$format/seeds \
	  || exit 1; \
	done
	rm -rf $(FUZZ_BUILD_DIR)/command-line/seeds
	$(FUZZ_BUILD_DIR)/fuzz/kestrin_fuzz_command_line_seeds $(FUZZ_BUILD_DIR)/command-line/seeds \
	  fuzz/seeds $(FUZZ_BUILD_DIR)/seeds
	mkdir -p $(FUZZ_BUILD_DIR)/command-line/corpus
	cat fuzz/picture.dict fuzz/command_line.dict > $(FUZZ_BUILD_DIR)/command-line/tokens.dict
	$(FUZZ_BUILD_DIR)/fuzz/kestrin_fuzz_command_line -max_total_time=$(FUZZ_SECONDS) \
	  -dict=$(FUZZ_BUILD_DIR)/command-line/tokens.dict -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
	  -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/artifacts/command-line- $(FUZZ_FLAGS) \
	  $(FUZZ_BUILD_DIR)/command-line/corpus $(FUZZ_BUILD_DIR)/command-line/seeds

bench: build
	./bench/run-bench.sh $(BUILD_DIR)

format: configure
	cmake --build $(BUILD_DIR) --target format

clean:
	rm -rf build build-ci $(SAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(WINDOWS_BUILD_DIR) $(WEB_BUILD_DIR)
