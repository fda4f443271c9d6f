# Quorlane: `make run` starts the application, `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
NETNS   ?= on
NETNS_RUN := $(if $(filter on,$(NETNS)),scripts/netns-run.sh,)
CTEST_ARGS ?=
# Builds of other checkouts (CI clones, worktrees) share ccache hits.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap configure build run test test-unit bench asan fuzz clean

all: build

bootstrap:
	@scripts/bootstrap.sh

$(BUILD)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: bootstrap configure
	cmake --build $(BUILD) -j $(JOBS)

# The application runs inside a private network namespace unless NETNS=off.
run: build
	$(NETNS_RUN) $(BUILD)/bin/quorlane $(ARGS)

# Every test program, inside a private network namespace with only loopback.
test: build
	$(NETNS_RUN) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench-*; do echo "== $$b"; $(NETNS_RUN) $$b $(BENCH_ARGS) || exit 1; done

# The tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DQUORLANE_SANITIZE=ON -DQUORLANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

clean:
	rm -rf build build-asan
