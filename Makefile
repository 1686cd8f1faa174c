# The two commands of the README. Both install what is missing first.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps configure build test fuzz sanitize tsan demo clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DKESTRUNE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The fuzz targets built with clang, libFuzzer and AddressSanitizer and run briefly, the unit tests
# under the sanitizers, then every test of the normal build (its summary closes the output).
# The installer has put in what the GL and router tests need, so here, as in CI, a test that
# cannot find them fails rather than skips: a developer's green run means what CI's means.
test: export RECOMP_TEST_REQUIRE_GL = 1
test: export RECOMP_TEST_REQUIRE_ROUTER = 1
test: build
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory sanitize
	@$(MAKE) --no-print-directory tsan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE fuzz

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKESTRUNE_FUZZ=ON -DKESTRUNE_WERROR=$(WERROR) \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS) -L fuzz

# The unit test programs built with AddressSanitizer and UndefinedBehaviorSanitizer, each run whole in
# one process, so a memory fault or a test that leans on another's leftovers fails.
# GCC's flow warnings (stringop-overflow and the like) misfire on the sanitizers' instrumentation, so
# this build does not turn warnings into errors; the normal build holds every warning.
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WHOLE_TESTS=ON \
	    -DKESTRUNE_WERROR=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target unit_tests
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -L whole

# The launcher's threaded tests (its workers and the application object) under ThreadSanitizer: only
# their own program is built, so the step stays short.
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DKESTRUNE_TSAN=ON -DKESTRUNE_WERROR=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target launcher_thread_tests
	@ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L tsan

demo: build
	@bash scripts/demo $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)
