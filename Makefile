# Every target runs scripts/bootstrap first, so a fresh Debian 12 clone needs
# nothing else. Components appear in the build as their folders do.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
LISTEN ?= 127.0.0.1:8787
DATA_DIR ?= $(CURDIR)/.data/server

COMPONENTS := web \
  $(if $(wildcard skiff/build.mjs),skiff) \
  $(if $(wildcard server/CMakeLists.txt),server) \
  $(if $(wildcard shell/CMakeLists.txt),shell)

.PHONY: bootstrap build run test lint bench $(addprefix build-,web skiff server shell)

bootstrap:
	@scripts/bootstrap

build: $(addprefix build-,$(COMPONENTS))

build-web: bootstrap
	npm run build -w web

build-skiff: bootstrap
	npm run skiff:build

build-server: bootstrap
	cmake -S server -B build/server -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	cmake --build build/server -j $(JOBS)

build-shell: bootstrap build-web
	cmake -S shell -B build/shell -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	cmake --build build/shell -j $(JOBS)

# The desktop window on the embedded front end, supervising Skiff from resources/.
.PHONY: run-desktop install-desktop
run-desktop: build-shell $(if $(wildcard skiff/build.mjs),build-skiff)
	build/shell/tidewell-desktop

# Installs the shell and its .desktop entry (deep links) under PREFIX.
PREFIX ?= $(HOME)/.local
install-desktop: build-shell
	cmake -S shell -B build/shell -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build build/shell -j $(JOBS)
	cmake --install build/shell
	-update-desktop-database $(PREFIX)/share/applications 2>/dev/null

# The Service with the web app on an embedded SQLite database.
run: build-web $(if $(filter server,$(COMPONENTS)),build-server)
ifneq ($(filter server,$(COMPONENTS)),)
	mkdir -p "$(DATA_DIR)"
	build/server/tidewell-server --listen $(LISTEN) --data-dir "$(DATA_DIR)" --web-root web/dist
else
	npx -w web vite preview --host 127.0.0.1 --port 8787 --strictPort
endif

test: build
	@scripts/test-all

lint: bootstrap
	@scripts/lint-all

bench: build
	@scripts/bench-all
