# Thin wrapper over the CMake presets. `make run` builds and runs the
# benchmark; `make test` builds and runs every test.

PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test clean

all: build

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/tevu

test: build
	ctest --preset $(PRESET) -j $(JOBS)

clean:
	rm -rf build
