# Thin wrappers over cmake and ctest; every target first installs what is missing.
BUILD       ?= build
BENCH_BUILD ?= build-bench
STARTUP_BUILD ?= build-startup
FUZZ_BUILD  ?= build-fuzz
WIN_BUILD   ?= build-windows
SANITIZE_BUILD ?= build-sanitize
PACKAGE_BUILD ?= build-package
FUZZ_SECONDS ?= 60
# Inputs may grow to this many bytes; each target also starts from seeds grown to a quarter of it.
FUZZ_MAX_LEN ?= 4194304
JOBS        ?= $(shell nproc)
# ON makes every compiler warning an error; the CI build (make ci) turns it on.
WERROR      ?= OFF
# Our sources, for clang-format and clang-tidy.
SOURCES      = $(shell git ls-files '*.cpp' '*.h')

.PHONY: all deps configure build run test repeat ci test-windows windows test-sanitize package bench bench-startup fuzz player format tidy clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMORA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/Examora

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# No test hangs or depends on luck: the suite five times in a row, then each program that drives
# windows 30 times, 15 at once (scripts/repeat-tests).
repeat: build
	@BUILD=$(BUILD) scripts/repeat-tests suite 5
	@BUILD=$(BUILD) scripts/repeat-tests programs 30 15

# What .ci/run runs: the tests, with a new warning failing the build.
ci:
	@$(MAKE) --no-print-directory test WERROR=ON

# The whole program for 64-bit Windows against Qt built from Debian's source (once, into a cache
# outside the build folder: scripts/build-qt-windows), its tests run under Wine.
# A build folder made against another Qt (its inputs changed) starts afresh: CMake keeps the
# old Qt's paths otherwise.
WIN_CONFIGURE = scripts/install-windows-deps && \
	qt=$$(JOBS=$(JOBS) scripts/build-qt-windows) && \
	fresh=$$(grep -qsx "Qt6_DIR:PATH=$$qt/lib/cmake/Qt6" $(WIN_BUILD)/CMakeCache.txt || echo --fresh) && \
	cmake $$fresh -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DEXAMORA_WINDOWS_QT=$$qt \
		-DCMAKE_PREFIX_PATH=$$qt -DEXAMORA_CORE_ONLY=OFF -DEXAMORA_WERROR=$(WERROR) >/dev/null
test-windows:
	@$(WIN_CONFIGURE)
	@cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The same build made into what a Windows computer installs: $(WIN_BUILD)/packages/ holds the
# folder that runs as it is, its zip and the installer.
windows:
	@$(WIN_CONFIGURE)
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target examora_windows_packages

# The whole suite under address and undefined-behaviour sanitizers; any report, leaks included,
# fails the test that caused it.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMORA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j $(JOBS)

# The Debian package, $(PACKAGE_BUILD)/examora_<version>_amd64.deb, installing into /usr: a
# Release build of the programs with Debian's flags (dpkg's -O2 in place of CMake's -O3), dated by
# the last commit so that one commit always gives the same bytes, then checked as the test does.
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
		-DEXAMORA_BUILD_TESTS=OFF -DEXAMORA_DEBIAN_FLAGS=ON -DEXAMORA_WERROR=$(WERROR) >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	@packaging/check-package $(PACKAGE_BUILD) $(PACKAGE_BUILD)/examora_*_amd64.deb
	@ls $(PACKAGE_BUILD)/examora_*_amd64.deb

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DEXAMORA_CORE_ONLY=ON -DEXAMORA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target examora_bench journal_bench reports_bench examora-tool
	$(BENCH_BUILD)/bin/examora_bench
	bench/exchange-memory.sh $(BENCH_BUILD)/bin/examora-tool
	$(BENCH_BUILD)/bin/journal_bench
	$(BENCH_BUILD)/bin/reports_bench

# Start-up time and peak memory of the whole program with journals of 0, 10,000 and 100,000
# records, beside an empty Qt dialog; built as the package is (Debian's -O2, not CMake's -O3).
bench-startup: deps
	@cmake -S . -B $(STARTUP_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
		-DEXAMORA_BUILD_TESTS=OFF -DEXAMORA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(STARTUP_BUILD) -j $(JOBS) --target startup_probe emptydialog_probe
	bench/startup.sh $(STARTUP_BUILD)/bin

fuzz: deps
	@CXX=clang++ CC=clang cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMORA_CORE_ONLY=ON -DEXAMORA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@for t in testfile:seeds:50 player:seeds-player:ff gift:seeds-gift: aiken:seeds-aiken: moodlexml:seeds-xml: check:seeds: exam:seeds-exam:; do \
	    name=$${t%%:*}; rest=$${t#*:}; seeds=$${rest%%:*}; header=$${rest#*:}; \
	    fuzz/grow-seeds fuzz/$$seeds $(FUZZ_BUILD)/corpus-$$name $$(($(FUZZ_MAX_LEN) / 4)) $$header; \
	    echo "fuzz_$$name: $(FUZZ_SECONDS) s, inputs up to $(FUZZ_MAX_LEN) bytes"; \
	    $(FUZZ_BUILD)/bin/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) \
	        $(FUZZ_BUILD)/corpus-$$name fuzz/$$seeds || exit 1; \
	done

player: build
	cd examples/player && ../../$(BUILD)/bin/examora-player

format:
	@clang-format -i $(SOURCES)

# clang-tidy with .clang-tidy over every source: the program and tests from the build's
# compile commands (built first, for the generated sources), the benchmarks and fuzz targets
# from their own configurations.
tidy: build
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DEXAMORA_CORE_ONLY=ON -DEXAMORA_BUILD_BENCH=ON >/dev/null
	@CXX=clang++ CC=clang cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMORA_CORE_ONLY=ON -DEXAMORA_FUZZ=ON >/dev/null
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/(core|formats|tool|journal|classroom|reports|platform|controls|runner|authoring|player|tests)/' >$(BUILD)/tidy.log 2>&1 || { cat $(BUILD)/tidy.log; exit 1; }
	@run-clang-tidy -p $(BENCH_BUILD) -j $(JOBS) -quiet '$(CURDIR)/bench/' >$(BENCH_BUILD)/tidy.log 2>&1 || { cat $(BENCH_BUILD)/tidy.log; exit 1; }
	@run-clang-tidy -p $(FUZZ_BUILD) -j $(JOBS) -quiet '$(CURDIR)/fuzz/' >$(FUZZ_BUILD)/tidy.log 2>&1 || { cat $(FUZZ_BUILD)/tidy.log; exit 1; }
	@echo "tidy: no findings"

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(STARTUP_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(SANITIZE_BUILD) $(PACKAGE_BUILD)
