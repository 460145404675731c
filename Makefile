# Front door of the build. Every target installs what is missing first.
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test test-release test-asan bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/src/driver/spiral $(ARGS)

test: test-release test-asan

test-release: build
	ctest --preset release

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: build
	bash bench/run.sh build/release

clean:
	rm -rf build
