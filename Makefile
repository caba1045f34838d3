# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# Thin wrapper over the CMake presets. `make run` builds and runs the
# benchmark; `make test` builds and runs every test; `make packages` builds,
# tests and packages every target of packaging/targets.tsv into dist/, and
# ships nothing of a target whose tests fail (TARGETS="amd64 arm64 ..." for
# some: Debian architecture names, win64 and web; PACKAGE_CHECKS=no builds
# without the suites and the package checks, though with the release's own;
# PACKAGE_LANES=N builds N targets at once, 1 unless set).

PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The preset's build folder.
BUILD ?= build/$(PRESET)

.PHONY: all build run test require-test-packages packages clean

all: build

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./$(BUILD)/tevu

# tevu builds without GoogleTest, Google Benchmark or valgrind; the tests do
# not. The configure step records what it left out, and this stops there.
test:
	cmake --preset $(PRESET)
	@$(MAKE) --no-print-directory require-test-packages BUILD=$(BUILD)
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)

require-test-packages:
	@if [ -f $(BUILD)/missing-test-packages.txt ]; then \
	    cat $(BUILD)/missing-test-packages.txt >&2; exit 1; fi

packages:
	JOBS=$(JOBS) PACKAGE_CHECKS=$(PACKAGE_CHECKS) packaging/release/make-packages.sh $(TARGETS)

clean:
	rm -rf build dist
