# Every target installs what is missing, then builds. See README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
PORT ?= 8642
CONTENT ?= $(BUILD)/sample-content
DEVICE ?= 375x667
WERROR ?= OFF

# What `make run` needs: the application and the sample content generator and server.
RUN_TARGETS = lumivista lumivista-content-generate lumivista-content-server

.PHONY: setup configure build app run test bench format clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVISTA_WERROR=$(WERROR) >/dev/null

# Everything: the application, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what running needs, so a first `make run` does not wait for the tests and benchmarks.
app: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 ctest --output-on-failure -j $(JOBS)

run: app
	@bash scripts/run "$(BUILD)" "$(CONTENT)" "$(PORT)" "$(DEVICE)"

bench: build
	@bash scripts/bench "$(BUILD)"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan
