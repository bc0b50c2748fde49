# Thin wrapper around CMake.
#   make        build build/zeva
#   make run    build and start ZEVA in the folder run/
#   make test   build with sanitizers and run every test
#   make bench  build and run the benchmarks
#   make fuzz   build the fuzz targets with clang and run each for a minute
#   make install  build and install under PREFIX (default /usr/local; DESTDIR is honoured)
#   make windows  cross-build zeva.exe and zeva-install.exe for 64-bit Windows
#               (MinGW-w64) and pack them into build-windows/zeva-windows-VERSION.zip
# make run, make test and make bench first install the Debian packages they
# need when they are missing (packages.debian, tools/install-packages).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

# On Debian make test installs SDL2 and the X test tools itself, so there the
# window is always built and tested, never skipped.
ZEVA_REQUIRE_WINDOW ?= $(shell command -v dpkg-query >/dev/null 2>&1 && echo 1)
export ZEVA_REQUIRE_WINDOW

.PHONY: all build run test windows packages-windows bench clean fuzz fuzz-build fuzz-smoke install packages-build packages-test packages-bench

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

install:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build build -j $(JOBS)
	cmake --install build

packages-build:
	@tools/install-packages build

packages-test:
	@tools/install-packages build test

packages-bench:
	@tools/install-packages build bench

packages-windows:
	@tools/install-packages windows

# Windows: cross-built with MinGW-w64, statically linked, packed as a zip.
windows: packages-windows
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build build-windows -j $(JOBS) --target windows-zip

run: packages-build
	$(MAKE) --no-print-directory build
	@mkdir -p run
	@if [ ! -e run/NUTZER40.DAT ] && [ ! -e run/nutzer40.dat ]; then cp dist/NUTZER40.DAT run/NUTZER40.DAT; fi
	cd run && ../build/zeva

# The fuzz smoke run comes first so that ctest's summary closes the output.
test: packages-test
	$(MAKE) --no-print-directory fuzz-smoke
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZEVA_SANITIZE=ON -DZEVA_TESTS=ON
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test --output-on-failure -j $(JOBS)

# Fuzz targets (fuzz/): libFuzzer with clang, in a build folder of their own.
FUZZ_TARGETS = test_file settings numtext term_input
FUZZ_SECONDS ?= 60

fuzz-build:
	@command -v clang++ >/dev/null || { echo "error: clang++ not found; the fuzz targets need clang with libFuzzer (apt-get install clang)" >&2; exit 1; }
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DZEVA_FUZZ=ON
	cmake --build build-fuzz --target fuzz-targets -j $(JOBS)

# A few seconds each over the seed corpus: new inputs go to a scratch folder,
# the seeds stay as they are. A crash or a failed check fails the step.
fuzz-smoke: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do \
	  work=$$(mktemp -d); \
	  echo "fuzz $$t (3 s)"; \
	  ./build-fuzz/$${t}_fuzz -max_total_time=3 -print_final_stats=1 -artifact_prefix=build-fuzz/$$t- \
	    $$work tests/corpus/$$t 2>build-fuzz/$$t-smoke.log \
	    || { tail -40 build-fuzz/$$t-smoke.log; rm -rf $$work; echo "error: fuzz target $$t failed" >&2; exit 1; }; \
	  grep -h number_of_executed_units build-fuzz/$$t-smoke.log; \
	  rm -rf $$work; \
	done

# Longer runs; the corpus grown in build-fuzz/corpus is kept for the next run.
fuzz: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t; \
	  echo "fuzz $$t ($(FUZZ_SECONDS) s)"; \
	  ./build-fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=build-fuzz/$$t- \
	    build-fuzz/corpus/$$t tests/corpus/$$t 2>build-fuzz/$$t-fuzz.log \
	    || { tail -40 build-fuzz/$$t-fuzz.log; echo "error: fuzz target $$t failed" >&2; exit 1; }; \
	  grep -h number_of_executed_units build-fuzz/$$t-fuzz.log; \
	done

bench: packages-bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEVA_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/zeva_bench

clean:
	rm -rf build build-test build-bench build-fuzz build-windows build-test-windows
