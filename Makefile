# Quorlane: `make run` starts the application, `make test` runs every test.
BUILD   ?= $(if $(filter on,$(SANITIZE)),build-asan,build)
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
# The tests, benchmarks and fuzzers run inside a private network namespace
# with only loopback (NETNS=off runs them on the machine's own network).
NETNS   ?= on
NETNS_RUN := $(if $(filter on,$(NETNS)),scripts/netns-run.sh,)
# `make run` starts the application as the user, on the machine's own network,
# where the user's printers are; SANDBOX=on starts it, still as the user, in
# such a namespace instead, where no packet leaves the machine.
SANDBOX ?= off
SANDBOX_RUN := $(if $(filter on,$(SANDBOX)),scripts/netns-run.sh --as-user,)
CTEST_ARGS ?=
# Where `make install` puts the programs; DESTDIR stages the tree for a package.
PREFIX  ?= /usr/local
DESTDIR ?=
# SANITIZE=on builds the tests unoptimised with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan, without the benchmarks.
SANITIZE ?= off
ifeq ($(SANITIZE),on)
override CMAKE_FLAGS := -DQUORLANE_SANITIZE=ON -DQUORLANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
endif
# Builds of other checkouts (CI clones, worktrees) share ccache hits.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap configure build install run test test-unit bench bench-job asan fuzz clean

all: build

bootstrap:
	@scripts/bootstrap.sh

$(BUILD)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: bootstrap configure
	cmake --build $(BUILD) -j $(JOBS)

# The programs, their resources and the desktop entry under $(DESTDIR)$(PREFIX).
install: build
	BUILD=$(BUILD) PREFIX=$(PREFIX) DESTDIR=$(DESTDIR) scripts/install.sh

# The application, as the user; in a private network namespace with SANDBOX=on.
run: build
	$(SANDBOX_RUN) $(BUILD)/bin/quorlane $(ARGS)

# Every test program, inside a private network namespace with only loopback.
test: build
	$(NETNS_RUN) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench-*; do echo "== $$b"; $(NETNS_RUN) $$b $(BENCH_ARGS) || exit 1; done

# Whole jobs side by side with Ghostscript: one line per case (bench/job.cpp).
bench-job: build
	@$(NETNS_RUN) $(BUILD)/bench/bench-job $(BENCH_ARGS) >/dev/null

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test SANITIZE=on

# The fuzz targets of tests/fuzz under libFuzzer (clang), each for FUZZ_SECONDS,
# starting from the seeds in tests/fuzz/seeds/<name> and keeping what they
# find in build-fuzz/corpus/<name>. A crash stops the run and leaves its input
# in build-fuzz/. tests/fuzz/seeds/<name>.options, when present, holds more
# libFuzzer flags for that target (such as -max_len).
FUZZ_SECONDS ?= 180
fuzz:
	CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja
	cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz-*; do \
	  name=$${f#build-fuzz/fuzz-}; corpus=build-fuzz/corpus/$$name; mkdir -p $$corpus; \
	  seeds=; [ -d tests/fuzz/seeds/$$name ] && seeds=tests/fuzz/seeds/$$name; \
	  options=; [ -f tests/fuzz/seeds/$$name.options ] && options=$$(cat tests/fuzz/seeds/$$name.options); \
	  echo "== $$f for $(FUZZ_SECONDS) s $$options"; \
	  $(NETNS_RUN) $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 $$options \
	    -artifact_prefix=build-fuzz/$$name- $$corpus $$seeds || exit 1; \
	done

clean:
	rm -rf build build-asan build-fuzz
