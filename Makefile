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

# `make test` runs the whole suite twice: in the normal build, then in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any finding fails its test.
ASAN_BUILD := build-asan
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:exitcode=99 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=99

.PHONY: asan-build fuzz clean-checked-builds

$(ASAN_BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DSELVAN_SANITIZE=ON $(CMAKE_FLAGS)

asan-build: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build asan-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# `make fuzz` runs every fuzz target for FUZZ_SECONDS in a clang build of its own; new inputs
# are kept in $(FUZZ_BUILD)/corpus/<target>, findings in $(FUZZ_BUILD)/findings.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	@bash tools/ensure-deps.sh clang-14 libclang-rt-14-dev
	@bash fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean: clean-checked-builds
clean-checked-builds:
	rm -rf $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

demo: build
	@bash tools/demo.sh $(BUILD)

# `make bench`: a Release build of its own with the benchmarks, then the end-to-end benchmark
# (65,535-record user file, all fields, every user) and the rendering micro benchmarks.
BENCH_BUILD := build-bench

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVAN_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench

clean:
	rm -rf $(BUILD)
