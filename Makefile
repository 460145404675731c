# Front door of the build. Every target installs what is missing first:
# `make run` only what the program needs, the others what the tests need.
ARGS ?=
# One job per core this process may use (nproc honours taskset and cgroup
# affinity); the test presets set none, so ctest gets the same.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps deps-test build build-all build-asan run test test-release test-asan bench package clean \
        test-ports

deps:
	@bash scripts/install-deps.sh run

deps-test:
	@bash scripts/install-deps.sh test

# The program alone. A fresh build tree is configured without the tests,
# benchmarks and fuzz targets (whose libraries may be missing), and without
# warnings as errors (a newer compiler may warn about more); a tree that
# `make test` configured keeps its settings, and only the program is built here.
build: deps
	@test -f build/release/CMakeCache.txt || cmake --preset release -DSPIRAL_TESTS=OFF \
	  -DSPIRAL_BENCH=OFF -DSPIRAL_WERROR=OFF >/dev/null
	cmake --build --preset release -j $(JOBS) --target spiral

run: build
	./build/release/src/driver/spiral $(ARGS)

# Everything: the program, the tests, the benchmarks and the clang fuzz build.
build-all: deps-test
	cmake --preset release -DSPIRAL_TESTS=ON -DSPIRAL_BENCH=ON -DSPIRAL_WERROR=ON >/dev/null
	cmake --build --preset release -j $(JOBS)

# Every suite: the program first, the whole-program tests on it while the rest of
# both builds goes on, each tree's unit tests once it is built, and the audio
# test alone at the end (scripts/run-tests.sh says why in that order).
test: deps-test
	@bash scripts/run-tests.sh $(JOBS)

# The engine, the plain mode and their unit tests cross-built for aarch64 and
# run under qemu-user; their figures against this machine's (scripts/test-ports.sh).
test-ports:
	@bash scripts/install-deps.sh ports
	@bash scripts/test-ports.sh $(JOBS)

test-release: build-all
	ctest --preset release -j $(JOBS)

# The sanitizer build's suite is the unit tests: only their programs are built.
build-asan: deps-test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target unit_tests

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

bench: build-all
	bash bench/run.sh build/release

# The Debian package of the release build, in build/release.
package: build
	cd build/release && cpack

clean:
	rm -rf build

# The effects mode in real terminals under a virtual X server (xterm, urxvt,
# xfce4-terminal, Konsole, kitty, Alacritty, st, mlterm, zutty; TERMINALS
# picks some): one line per terminal, screenshots and logs in build/terminals.
TERMINALS ?=
.PHONY: test-terminals
test-terminals:
	@bash scripts/install-deps.sh terminals
	cmake --preset release -DSPIRAL_TESTS=ON >/dev/null
	cmake --build --preset release -j $(JOBS) --target spiral screen_relay
	bash tests/matrix/run_matrix.sh build/release/src/driver/spiral \
	  build/release/tests/screen_relay build/terminals $(TERMINALS)

# Each fuzz target for FUZZ_SECONDS (clang's libFuzzer, its own build in
# build/fuzz); the corpus grows in build/fuzz/corpus, crashes land beside it.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := plain_number parameter_text key_decoder
.PHONY: fuzz
fuzz: deps-test
	cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  ./build/fuzz/fuzz_$$t build/fuzz/corpus/$$t tests/fuzz/seeds/$$t -max_len=400 \
	    -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/crash-$$t- >build/fuzz/fuzz_$$t.log 2>&1; rc=$$?; \
	  grep -E '^(Done|stat::(number_of_executed_units|peak_rss_mb))' build/fuzz/fuzz_$$t.log; \
	  if [ $$rc -ne 0 ]; then tail -40 build/fuzz/fuzz_$$t.log; exit 1; fi; \
	done

# The full stress run of the search (STRESS_CASES seeded random parameter sets;
# too slow for `make test`, which runs a subset of a few hundred).
STRESS_CASES ?= 10000
.PHONY: stress
stress: build-all
	SPIRAL_STRESS_CASES=$(STRESS_CASES) ./build/release/tests/driver_tests \
	  --gtest_filter=StressTest.TenThousandSearches

# The page: the effects mode (and ?nocool, the plain mode) in a browser, built
# by emscripten into build/web with xterm.js from npm (scripts/build-web.sh).
WEB_PORT ?= 8000
.PHONY: web web-serve test-web
web:
	@bash scripts/install-deps.sh web
	@JOBS=$(JOBS) bash scripts/build-web.sh

# Serves build/web on 127.0.0.1 (WEB_PORT) and prints the address.
web-serve: web
	@python3 scripts/serve-web.py $(WEB_PORT) build/web

# The page in headless Chromium beside the program in a terminal (tmux), the
# same keys through both modes (tests/web/page_test.mjs); screenshots of the
# menu, the panel and the help in build/web-test.
test-web:
	@bash scripts/install-deps.sh web-test
	@JOBS=$(JOBS) bash scripts/build-web.sh
	$(MAKE) --no-print-directory build
	node tests/web/page_test.mjs build/web build/release/src/driver/spiral
