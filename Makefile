# Thin wrapper around CMake. `make demo` shows a list built from sample data; `make test` builds
# and runs every test.
BUILD := build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build deps test demo bench clean

all: build

deps:
	@bash tools/ensure-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@bash tools/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
