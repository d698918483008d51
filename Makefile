# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
BENCH_BUILD ?= build-bench
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# Compiler cache keys relative to the checkout, so that clones in other folders share hits.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: deps configure build run server test bench clean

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

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELQUOR_TESTS=OFF -DZELQUOR_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-benchmarks $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
