# The two set-up commands: `make run` and `make test`. Both install what is missing first.
# `make check` runs the suite under the sanitizers, `make fuzz` the fuzz targets.
BUILD ?= build
BENCH_BUILD ?= build-bench
# The check build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets.
CHECK_BUILD ?= build-check
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# Compiler cache keys relative to the checkout, so that clones in other folders share hits.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: deps configure build run server test check-build check fuzz bench clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/zelquor

server: build
	$(BUILD)/server/app/zelquor-server

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

check-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(CHECK_BUILD) -G Ninja -DZELQUOR_FUZZ=ON
	cmake --build $(CHECK_BUILD) -j $(JOBS)

# The whole test suite under the sanitizers (each fuzz target's seeds are replayed as tests too),
# except the tests listed in tests/sanitizers/known-failures.
KNOWN_FAILURES = $(shell sed -e 's/\#.*//' tests/sanitizers/known-failures | xargs | tr ' ' '|')
check: check-build
	$(if $(KNOWN_FAILURES),@echo "check: leaving out the known failures $(KNOWN_FAILURES) (tests/sanitizers/known-failures)")
	scripts/with-sanitizers ctest --test-dir $(CHECK_BUILD) --output-on-failure -j $(JOBS) \
	  $(if $(KNOWN_FAILURES),-E '^($(KNOWN_FAILURES))$$')

# Every fuzz target for a fixed time from its seed corpus (see tests/fuzz/README.md).
fuzz: check-build
	scripts/run-fuzzers $(CHECK_BUILD)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELQUOR_TESTS=OFF -DZELQUOR_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-benchmarks $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(CHECK_BUILD)
