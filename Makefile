# Every target installs what is missing, then builds. See README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
PORT ?= 8642
CONTENT ?= $(BUILD)/sample-content
DEVICE ?= 375x667
WERROR ?= OFF

.PHONY: setup build run test bench format clean

setup:
	@bash scripts/setup

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVISTA_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/run "$(BUILD)" "$(CONTENT)" "$(PORT)" "$(DEVICE)"

bench: build
	@bash scripts/bench "$(BUILD)"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan
