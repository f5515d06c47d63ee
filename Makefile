# Thin wrappers over cmake and ctest; every target first installs what is missing.
BUILD       ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize package bench fuzz player clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/Examora

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under address and undefined-behaviour sanitizers; any report, leaks included,
# fails the test that caused it.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMORA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The Debian package, $(BUILD)/examora_<version>_amd64.deb, installing into /usr.
package: build
	@cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/examora_*_amd64.deb

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DEXAMORA_CORE_ONLY=ON -DEXAMORA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target examora_bench journal_bench
	$(BENCH_BUILD)/bin/examora_bench
	$(BENCH_BUILD)/bin/journal_bench

fuzz: deps
	@CXX=clang++ CC=clang cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMORA_CORE_ONLY=ON -DEXAMORA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@for t in testfile:seeds player:seeds-player gift:seeds-gift aiken:seeds-aiken check:seeds; do \
	    name=$${t%%:*}; seeds=$${t#*:}; \
	    mkdir -p $(FUZZ_BUILD)/corpus-$$name; \
	    echo "fuzz_$$name: $(FUZZ_SECONDS) s"; \
	    $(FUZZ_BUILD)/bin/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) $(FUZZ_BUILD)/corpus-$$name fuzz/$$seeds || exit 1; \
	done

player: build
	cd examples/player && ../../$(BUILD)/bin/player

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD)
