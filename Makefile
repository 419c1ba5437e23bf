# Every target installs what is missing, then builds. See README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
PORT ?= 8642
CONTENT ?= $(BUILD)/sample-content
DEVICE ?= 375x667
WERROR ?= OFF
# `make fuzz`: seconds per harness, harnesses run at once, which harnesses (all when empty).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_PARALLEL ?= 3
FUZZ ?=

# What `make run` needs: the application and the sample content generator and server.
RUN_TARGETS = lumivista lumivista-content-generate lumivista-content-server

# Quiet output: no "Entering directory" lines from the build's own make, where it uses make.
MAKEFLAGS += --no-print-directory

# A new build folder uses Ninja where it is installed (one line of progress, quick when nothing
# changed); an existing folder keeps the generator it was made with.
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: setup configure build app run test bench fuzz format clean

# Checked again only when the package list or the installed packages changed since the last check.
setup:
	@stamp=$(BUILD)/.setup-done; \
	if [ ! -f $$stamp ] || [ scripts/setup -nt $$stamp ] || [ /var/lib/dpkg/status -nt $$stamp ]; then \
	  bash scripts/setup && mkdir -p $(BUILD) && touch $$stamp; \
	fi

# Configured once, and again only when WERROR changes; after that the build re-runs CMake by itself
# when a CMakeLists.txt changes or a source file comes or goes.
configure: setup
	@if ! grep -qx 'LUMIVISTA_WERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt 2>/dev/null; then \
	  gen='$(GENERATOR)'; [ -f $(BUILD)/CMakeCache.txt ] && gen=; \
	  cmake -S . -B $(BUILD) $$gen -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVISTA_WERROR=$(WERROR) >/dev/null; \
	fi

# Everything: the application, the tests and the benchmarks.
build: configure
	@bash scripts/build "$(BUILD)" "$(JOBS)"

# Only what running needs, so a first `make run` does not wait for the tests and benchmarks.
app: configure
	@bash scripts/build "$(BUILD)" "$(JOBS)" $(RUN_TARGETS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 ctest --output-on-failure -j $(JOBS)

run: app
	@bash scripts/run "$(BUILD)" "$(CONTENT)" "$(PORT)" "$(DEVICE)"

bench: build
	@bash scripts/bench "$(BUILD)"

# The fuzz harnesses of tests/fuzz built with clang, libFuzzer and the sanitizers in their own build
# folder, then each run for FUZZ_SECONDS (see README.md, "Fuzzing").
fuzz:
	@bash scripts/setup --fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DLUMIVISTA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target \
		$(patsubst %,fuzz_%,$(or $(FUZZ),$(patsubst tests/fuzz/fuzz_%.cpp,%,$(wildcard tests/fuzz/fuzz_*.cpp))))
	@bash scripts/fuzz "$(FUZZ_BUILD)" "$(FUZZ_SECONDS)" "$(FUZZ_PARALLEL)" $(FUZZ)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan $(FUZZ_BUILD)
