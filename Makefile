# The two set-up commands: `make run` and `make test`.
BUILD ?= build
# `make run` starts the program a user gets: optimised, with debug information, in its own folder.
RUN_BUILD ?= build-release
BENCH_BUILD ?= build-bench
# `make serve` builds an optimised server in a folder of its own.
SERVE_BUILD ?= build-serve
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run serve test check-alone bench bench-idle fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

# Unoptimised and without debug information: the fastest build for running the tests.
BUILD_TYPE ?= Dev

configure: deps
	@echo "Configuring $(BUILD) ($(BUILD_TYPE))"
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: deps
	@echo "Configuring $(RUN_BUILD) (RelWithDebInfo, the program alone)"
	@cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRAVA_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RUN_BUILD) -j $(JOBS) --target ondrava
	$(RUN_BUILD)/bin/ondrava

# The sync relay for this machine: SQLite in the user's data folder, on 127.0.0.1:8787.
# Options after SERVE_ARGS, e.g. make serve SERVE_ARGS="--address 0.0.0.0 --tls-cert c.pem --tls-key k.pem".
SERVE_ARGS ?=
serve: deps
	@echo "Configuring $(SERVE_BUILD) (Release, the server alone)"
	@cmake -S . -B $(SERVE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DONDRAVA_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SERVE_BUILD) -j $(JOBS) --target ondrava-server
	$(SERVE_BUILD)/bin/ondrava-server $(SERVE_ARGS)

# Tests get a display of their own (selection and typing tests drive real X11 windows)
# and a private session bus, so nothing reaches the user's desktop.
TEST_WRAP ?= $(shell command -v xvfb-run >/dev/null && echo "xvfb-run -a") $(shell command -v dbus-run-session >/dev/null && echo "dbus-run-session --")

# The benchmarks are built with the tests, so a change that breaks one fails here.
test: CMAKE_FLAGS += -DONDRAVA_BUILD_BENCH=ON
test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen $(TEST_WRAP) ctest --output-on-failure -j $(JOBS) --timeout 600

# Compiles alone, with only the headers it includes, each batched source that changed, or whose
# project headers did, since it last compiled alone (the fingerprints in cmake/sources-alone.txt);
# STAMP=1 adds the fingerprints of those that pass to that file, to commit, and FULL=1 compiles
# them all and writes it anew.
check-alone: build
	@JOBS=$(JOBS) python3 cmake/CompileAlone.py $(BUILD) $(if $(FULL),--all --stamp,$(if $(STAMP),--stamp))

bench: deps
	@echo "Configuring $(BENCH_BUILD) (Release, the benchmarks)"
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DONDRAVA_BUILD_TESTS=OFF -DONDRAVA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || exit 1; done

# The idle cost of a focused window over 60 s against a bare Qt Quick window (takes a few minutes).
bench-idle: deps
	@echo "Configuring $(BENCH_BUILD) (Release, the benchmarks)"
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DONDRAVA_BUILD_TESTS=OFF -DONDRAVA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_startup
	$(BENCH_BUILD)/bin/bench_startup --runs 3 --idle 60

# A bounded libFuzzer run of every harness in fuzz/ (FUZZ_SECONDS each), built with clang and
# the address and undefined-behaviour sanitizers over all the code. New inputs collect in
# $(FUZZ_BUILD)/corpus/<name>; a failing input is kept as $(FUZZ_BUILD)/artifacts/<name>-crash-…
# and stops the run. `make fuzz FUZZ_TARGETS="sse markdown"` runs only those.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# Harnesses that run at a time (each is one thread).
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?= $(sort $(basename $(filter-out CorpusDriver.cpp,$(notdir $(wildcard fuzz/*.cpp)))))
# (The function check is left out: with it clang 14 cannot compile coroutines.)
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined \
	-fno-omit-frame-pointer
# Optimisation and debug information (.ci/run builds with "-O0 -gline-tables-only" for its short runs).
FUZZ_OPT ?= -O1 -g
fuzz: deps
	@echo "Configuring $(FUZZ_BUILD) (clang with the sanitizers, $(FUZZ_OPT))"
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Dev \
		-DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" \
		-DCMAKE_C_FLAGS_DEV="$(FUZZ_OPT)" -DCMAKE_CXX_FLAGS_DEV="$(FUZZ_OPT)" -DCMAKE_NM=/usr/bin/nm \
		-DONDRAVA_BUILD_TESTS=OFF -DONDRAVA_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@mkdir -p $(FUZZ_BUILD)/artifacts
	@printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(FUZZ_JOBS) -I{} sh -c 'mkdir -p $(FUZZ_BUILD)/corpus/{}; \
		if QT_QPA_PLATFORM=offscreen $(FUZZ_BUILD)/bin/fuzz_{} $(FUZZ_BUILD)/corpus/{} fuzz/corpus/{} \
			-max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=3072 -max_len=1048576 -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD)/artifacts/{}- 2>$(FUZZ_BUILD)/fuzz_{}.log; then \
			echo "== fuzz_{} ($(FUZZ_SECONDS) s): $$(grep -E "^stat::number_of_executed_units" $(FUZZ_BUILD)/fuzz_{}.log)"; \
		else echo "== fuzz_{} failed:"; tail -40 $(FUZZ_BUILD)/fuzz_{}.log; exit 255; fi'

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(BENCH_BUILD) $(SERVE_BUILD) $(FUZZ_BUILD)
