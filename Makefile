# The two set-up commands: `make run` builds and starts the program,
# `make test` builds and runs every test.
BUILD   ?= build
TEST_BUILD ?= $(BUILD)-test
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

DIST    ?= dist

.PHONY: all build build-deps run test test-sanitize fuzz bench deps deb install clean

all: build

# Installs the build tools this machine may lack (needs root and apt-get;
# otherwise it names the command).
build-deps:
	@./scripts/install-build-deps

# Configures folder $(1) with the flags $(2) when it has no cache yet or was
# configured with other flags (then from a fresh cache, so that a flag left
# out is not kept from before).
define configure
	@flags='$(strip $(2))'; \
	if [ ! -f $(1)/CMakeCache.txt ] || [ "$$(cat $(1)/lpda-make-flags 2>/dev/null)" != "$$flags" ]; then \
	  rm -f $(1)/CMakeCache.txt; cmake -S . -B $(1) $$flags && printf '%s' "$$flags" > $(1)/lpda-make-flags; \
	fi
endef

# The programs alone; the test suite builds in a folder of its own, so that
# its warnings-as-errors never reach this one.
build: build-deps
	$(call configure,$(BUILD),-DLPDA_TESTS=OFF -DLPDA_STATIC_CXX_RUNTIME=ON $(CMAKE_FLAGS))
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/lpda

# Installs the test dependencies this machine may lack (needs root and apt-get).
deps:
	@./scripts/install-test-deps

# Configured every time, so that test libraries installed since are found.
test: deps
	cmake -S . -B $(TEST_BUILD) -DLPDA_TESTS=ON -DLPDA_WERROR=ON -DLPDA_STATIC_CXX_RUNTIME=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DLPDA_TESTS=ON -DLPDA_SANITIZE=ON -DLPDA_WERROR=ON -DLPDA_STATIC_CXX_RUNTIME=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ctest --test-dir $(BUILD)-sanitize --output-on-failure --no-tests=error -j $(JOBS)

# Builds the libFuzzer targets, replays their corpora and runs each for
# FUZZ_SECONDS (default 60).
fuzz:
	./scripts/run-fuzzers $(BUILD)-fuzz

# Builds with optimisation and prints every figure next to its reference.
bench:
	BENCH_BUILD=$(BUILD)/bench ./scripts/run-bench

# The Debian package, built the Debian way (debian/, dpkg-buildpackage, the
# test suite run during the build), then checked with lintian. The package
# and its build records land in $(DIST)/.
deb:
	@./scripts/install-deb-build-deps
	dpkg-buildpackage -us -uc -b
	@v=$$(dpkg-parsechangelog -S Version) && mkdir -p $(DIST) && \
	  for f in ../lpda_$${v}_*.deb ../lpda-dbgsym_$${v}_*.deb ../lpda_$${v}_*.buildinfo ../lpda_$${v}_*.changes; do \
	    [ ! -e "$$f" ] || mv "$$f" $(DIST)/; done && \
	  lintian --fail-on error,warning $(DIST)/lpda_$${v}_*.changes && \
	  ls $(DIST)/lpda_$${v}_*.deb

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BUILD)-sanitize $(BUILD)-fuzz $(DIST)
