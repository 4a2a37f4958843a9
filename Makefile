# Thin wrapper around CMake. `make` builds the program (build/selvan), `make demo` shows a list
# built from sample data, `make test` builds and runs every test, `make install` and
# `make package` install the program or make its Debian package.
BUILD := build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=

# The Debian packages each kind of work needs. tools/ensure-deps.sh installs the missing ones
# when run as root and names them otherwise; the program itself needs only the first set.
BUILD_PACKAGES := cmake ninja-build g++ make libncurses-dev pkg-config libcairo2-dev libpango1.0-dev \
  fonts-liberation2
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file
TEST_LIBRARIES := pkg-config libgtest-dev libgmock-dev libvterm-dev python3
TEST_PACKAGES := $(PACKAGE_PACKAGES) $(TEST_LIBRARIES) groff-base mandoc lintian jq poppler-utils qpdf \
  python3-openpyxl python3-csvkit
# Installed when they can be; the test that needs them skips, with its reason, when they cannot.
TEST_OPTIONAL_PACKAGES := libreoffice-calc-nogui
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev glabels
FUZZ_PACKAGES := $(BUILD_PACKAGES) $(TEST_LIBRARIES) clang-14 libclang-rt-14-dev

.PHONY: all build build-deps package-deps test-deps test-build test demo install uninstall package bench \
  fuzz clean clean-checked-builds asan-build tsan-build differential

all: build

build-deps:
	@bash tools/ensure-deps.sh $(BUILD_PACKAGES)
package-deps:
	@bash tools/ensure-deps.sh $(PACKAGE_PACKAGES)
test-deps:
	@bash tools/ensure-deps.sh $(TEST_PACKAGES)
	@bash tools/ensure-deps.sh --optional $(TEST_OPTIONAL_PACKAGES)

# A new build directory is configured without the tests, so that the program builds without the
# test packages; `make test` turns them on in the same directory. Later changes to the CMake
# files are picked up by the build itself.
$(BUILD)/build.ninja: | build-deps
	cmake -S . -B $(BUILD) -G Ninja -DSELVAN_TESTS=OFF $(CMAKE_FLAGS)

# Only the targets asked for are built, whichever way the directory is configured.
build: build-deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target selvan

demo: build-deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target selvan make_sample_bbs
	@bash tools/demo.sh $(BUILD)

# `make install` (PREFIX=/usr/local, DESTDIR honoured) installs what `cmake --install` does;
# `make uninstall` removes the files that the last install listed in install_manifest.txt.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P cmake/uninstall.cmake

# `make package`: $(BUILD)/selvan_<version>_<architecture>.deb, made by CPack.
package: package-deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target selvan deb_files
	cd $(BUILD) && cpack

# `make test` runs the whole suite twice: in the normal build, then in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any finding fails its test, and with the
# scalar form of the 16-byte lanes (src/report/lanes.h), so that both forms are tested; and the
# threaded tests once more under ThreadSanitizer.
ASAN_BUILD := build-asan
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:exitcode=99 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=99
TESTS_ON := ^SELVAN_TESTS:BOOL=ON$$
SCALAR_LANES_ON := ^SELVAN_SCALAR_LANES:BOOL=ON$$

test-build: test-deps
	@grep -qs '$(TESTS_ON)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja -DSELVAN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

asan-build: test-deps
	@grep -qs '$(TESTS_ON)' $(ASAN_BUILD)/CMakeCache.txt && \
	  grep -qs '$(SCALAR_LANES_ON)' $(ASAN_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja -DSELVAN_SANITIZE=ON -DSELVAN_SCALAR_LANES=ON \
	    -DSELVAN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The tests labelled "threaded" (ctest -L threaded) run a third time, in a build with
# ThreadSanitizer, where any data race fails its test. Only their targets are built there.
TSAN_BUILD := build-tsan
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:exitcode=66
TSAN_TARGETS := selvan_label_threads_tests selvan_run_threads_tests selvan_platform_threads_tests \
  selvan_reliability_threads_tests selvan_label_run_tests

tsan-build: test-deps
	@grep -qs '$(TESTS_ON)' $(TSAN_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(TSAN_BUILD) -G Ninja -DSELVAN_TSAN=ON -DSELVAN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)

test: test-build asan-build tsan-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(TSAN_ENV) ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L threaded

# `make differential`: the renderer and the report writer held against the reference copy of the
# earlier renderer over a hundred times as many random records as in `make test` (some 400
# million fields, about three minutes).
differential: test-build
	SELVAN_DIFFERENTIAL_SCALE=100 $(BUILD)/tests/oracle/selvan_differential_tests

# `make fuzz` runs every fuzz target for FUZZ_SECONDS in a clang build of its own; new inputs
# are kept in $(FUZZ_BUILD)/corpus/<target>, findings in $(FUZZ_BUILD)/findings.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	@bash tools/ensure-deps.sh $(FUZZ_PACKAGES)
	@bash fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# `make bench`: a Release build of its own with the benchmarks, then the end-to-end benchmark
# (the densest and the largest user file, all fields, every user, each layout against the floor
# of the same input and output) and the rendering micro benchmarks; first the address labels of
# the densest user file, beside glabels-3-batch on the same labels.
BENCH_BUILD := build-bench

bench:
	@bash tools/ensure-deps.sh $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVAN_BENCH=ON \
	  -DSELVAN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench

clean: clean-checked-builds
clean-checked-builds:
	rm -rf $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

clean:
	rm -rf $(BUILD)
