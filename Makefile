# The two commands of the README. Both install what is missing first.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps configure build test fuzz demo clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DKESTRUNE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The fuzz targets built with clang, libFuzzer and AddressSanitizer and run briefly, then every test
# of the normal build (its summary closes the output).
test: build
	@$(MAKE) --no-print-directory fuzz
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE fuzz

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKESTRUNE_FUZZ=ON -DKESTRUNE_WERROR=$(WERROR) \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS) -L fuzz

demo: build
	@bash scripts/demo $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
