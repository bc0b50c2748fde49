# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper around CMake.
#   make        build build/zeva
#   make run    build and start ZEVA in the folder run/
#   make test   build with sanitizers and run every test
#   make bench  build and run the benchmarks
#   make fuzz   build the fuzz targets with clang and run each for a minute
#   make shots  build and take the README's pictures in docs/ anew
#   make install  install what make built under PREFIX (default /usr/local; DESTDIR is honoured)
#   make uninstall  remove what make install installed
#   make deb    build the Debian package build-deb/zeva_VERSION_ARCH.deb
#   make windows  cross-build zeva.exe and zeva-install.exe for 64-bit Windows
#               (MinGW-w64) and pack them into build-windows/zeva-windows-VERSION.zip
#               and the installer build-windows/zeva-setup-VERSION.exe
#   make windows-signed  the same in build-windows-signed/, signed (tools/sign-windows)
# make run, make test and make bench first install the Debian packages they
# need when they are missing (packages.debian, tools/install-packages).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

# On Debian make test installs SDL2 and the X test tools itself, so there the
# window is always built and tested, never skipped.
ZEVA_REQUIRE_WINDOW ?= $(shell command -v dpkg-query >/dev/null 2>&1 && echo 1)
export ZEVA_REQUIRE_WINDOW

.PHONY: all build run test bench shots clean fuzz fuzz-build fuzz-smoke install packages-build packages-test packages-bench
.PHONY: uninstall deb packages-deb release-check terminal-check
.PHONY: windows packages-windows windows-signed

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

# Installing and packaging.
# make install installs what make built (stripped). Only where nothing is
# built yet it builds first, and then, when run as root (sudo make install)
# in a tree that belongs to someone else, as the tree's owner: root writes
# nothing into the user's folders but the install list, which is handed to
# the owner too.
# make uninstall removes what the last make install installed.
# make deb builds the Debian package in build-deb/ from a copy of the tree
# and checks it with lintian.
ZEVA_VERSION := $(shell sed -n 's/^project.zeva VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
TREE_UID = $(shell stat -c %u .)
TREE_GID = $(shell stat -c %g .)
AS_TREE_OWNER = $(if $(filter-out 0,$(TREE_UID)),$(if $(filter 0,$(shell id -u)),\
  setpriv --reuid=$(TREE_UID) --regid=$(TREE_GID) --init-groups \
  env HOME="$$(getent passwd $(TREE_UID) | cut -d: -f6)" USER="$$(id -nu $(TREE_UID))",),)

install:
	@if [ ! -x build/zeva ] || [ ! -x build/zeva-install ]; then \
	  echo "Nothing built yet: building first$(if $(AS_TREE_OWNER), as the owner of this folder,)"; \
	  $(AS_TREE_OWNER) $(MAKE) --no-print-directory build || exit 1; \
	fi
	cmake --install build --prefix "$(PREFIX)" --strip
	@$(if $(AS_TREE_OWNER),chown $(TREE_UID):$(TREE_GID) build/install_manifest.txt,true)

uninstall:
	cmake -DMANIFEST=build/install_manifest.txt -P tools/uninstall.cmake

packages-deb:
	@tools/install-packages build deb

deb: packages-deb
	rm -rf build-deb
	mkdir -p build-deb/zeva-$(ZEVA_VERSION)
	tar -c --exclude=./.git --exclude='./build*' --exclude=./run . | tar -x -C build-deb/zeva-$(ZEVA_VERSION)
	cd build-deb/zeva-$(ZEVA_VERSION) && DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -b -us -uc
	lintian --fail-on error,warning build-deb/zeva_$(ZEVA_VERSION)_*.deb
	@ls build-deb/*.deb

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
	cmake --build build-windows -j $(JOBS) --target windows-zip windows-installer

# The same, signed with the maintainer's certificate (tools/sign-windows):
#   ZEVA_SIGN_CERT=zeva.p12 ZEVA_SIGN_PASSWORD_FILE=~/.zeva-sign-pass make windows-signed
windows-signed: packages-windows
	cmake -S . -B build-windows-signed -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DZEVA_SIGN=ON
	cmake --build build-windows-signed -j $(JOBS) --target windows-zip windows-installer

run: packages-build
	$(MAKE) --no-print-directory build
	@mkdir -p run
	@if [ ! -e run/NUTZER40.DAT ] && [ ! -e run/nutzer40.dat ]; then cp dist/NUTZER40.DAT run/NUTZER40.DAT; fi
	cd run && ../build/zeva

# The fuzz smoke run comes first so that ctest's summary closes the output.
test: packages-test
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory release-check
	$(MAKE) --no-print-directory terminal-check
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZEVA_SANITIZE=ON -DZEVA_TESTS=ON
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test --output-on-failure --timeout 700 -j $(JOBS)

# The release build as a newcomer's first `make` builds it, with every
# warning an error: a change that brings a warning fails make test.
release-check: packages-build packages-bench
	cmake -S . -B build-release-check -DCMAKE_BUILD_TYPE=Release -DZEVA_WERROR=ON -DZEVA_BENCH=ON
	cmake --build build-release-check -j $(JOBS)

# The terminal-only build, as a machine without SDL2 builds ZEVA: the
# programs without the window device.
terminal-check: packages-build
	ZEVA_REQUIRE_WINDOW= cmake -S . -B build-terminal -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON
	cmake --build build-terminal -j $(JOBS) --target zeva zeva-install

# Fuzz targets (fuzz/): libFuzzer with clang, in a build folder of their own.
# Every fuzz/NAME_fuzz.cpp is a target.
FUZZ_TARGETS = $(patsubst fuzz/%_fuzz.cpp,%,$(sort $(wildcard fuzz/*_fuzz.cpp)))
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

shots: build
	tools/make_shots.sh

clean:
	rm -rf build build-test build-bench build-fuzz build-deb build-release-check build-windows build-test-windows build-terminal \
	  build-windows-signed
