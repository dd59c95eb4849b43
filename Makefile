# Set-up and everyday commands. `make test` and `make run` install what is
# missing on a Debian machine first, so a fresh clone needs nothing else.

BUILD_DIR ?= build
SAN_BUILD_DIR ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# CI treats every warning as an error; a local build only shows them.
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps configure build test run test-sanitize bench format clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKESTRIN_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build
	./scripts/run-window.sh $(BUILD_DIR)

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON -DKESTRIN_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(SAN_BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./bench/run-bench.sh $(BUILD_DIR)

format: configure
	cmake --build $(BUILD_DIR) --target format

clean:
	rm -rf $(BUILD_DIR) $(SAN_BUILD_DIR)
