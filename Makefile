# Thin wrapper over CMake. `make play` builds and starts the game; `make check` builds and runs
# every test. Each installs the Debian packages it needs first (tools/install-deps.sh GROUP), and
# `make play` only those for playing: no test libraries.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps deps-play build play install uninstall check check-asan check-tsan check-deb bench fuzz \
        fuzz-long soak clean format deps-web web serve-web check-web bench-web

deps:
	@bash tools/install-deps.sh check

deps-play:
	@bash tools/install-deps.sh play

build: deps
	cmake -S . -B $(BUILD) -DVL_WERROR=ON -DVL_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# Only the game. A build folder made by `make check` keeps its tests; a new one has none.
play: deps-play
	cmake -S . -B $(BUILD) -DVL_WERROR=ON $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVL_TESTS=OFF) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target valounari
	$(BUILD)/valounari $(ARGS)

# The program (stripped), its window, manual page, desktop entry, icons, metainfo and licences
# under DESTDIR/PREFIX. Without DESTDIR the menus' caches are refreshed too. `make uninstall`
# removes what the last install from $(BUILD) installed.
install: deps-play
	cmake -S . -B $(BUILD) -DVL_WERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVL_TESTS=OFF) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target valounari
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --strip

uninstall:
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

check: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

check-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DVL_WERROR=ON -DVL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVL_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The Debian package: built from a clean copy, checked by lintian, installed and played (as root).
check-deb:
	@bash tools/install-deps.sh deb
	bash tools/check-deb.sh

# The threaded tests (the window's pieces and the window itself) under ThreadSanitizer.
check-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DVL_WERROR=ON -DVL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target vl_threads_tests
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp $${TSAN_OPTIONS:-}" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS) -L threads

# Benchmarks: an optimised build of bench/, figures on standard output.
bench:
	@bash tools/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVL_BENCH=ON -DVL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j$(JOBS) --target vl_bench
	./build-bench/vl_bench

# Fuzzing with libFuzzer (clang, ASan, UBSan): each target runs FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	@bash tools/install-deps.sh fuzz
	bash tools/fuzz.sh $(FUZZ_SECONDS)

# Each target in parallel on every core until it has tried FUZZ_RUNS inputs.
FUZZ_RUNS ?= 10000000
fuzz-long:
	@bash tools/install-deps.sh fuzz
	bash tools/fuzz.sh --runs $(FUZZ_RUNS)

# Random headless games: SOAK_GAMES of them, in the sanitizer build; SOAK_SEED repeats a run.
SOAK_GAMES ?= 10000
SOAK_SEED ?=
soak: deps
	cmake -S . -B $(ASAN_BUILD) -DVL_WERROR=ON -DVL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVL_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target valounari-soak
	./$(ASAN_BUILD)/valounari-soak --games $(SOAK_GAMES) $(if $(SOAK_SEED),--seed $(SOAK_SEED))

# The web page: `make web` builds build-web/ (index.html, valounari.js, valounari.wasm) with
# Debian's Emscripten; `make serve-web` serves it on 127.0.0.1:WEB_PORT; `make check-web` plays
# it in a headless Chromium, in WebKitGTK under Xvfb and in a headless Firefox ESR (each of the
# last two skipped where it is missing).
# None of them is needed by the targets above.
WEB ?= build-web
WEB_PORT ?= 8640
# Emscripten's tools run on Node and need Debian's acorn module.
WEB_ENV = NODE_PATH=$$(dirname "$$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$$')")/..
deps-web:
	@bash tools/install-deps.sh web

web: deps-web
	$(WEB_ENV) emcmake cmake -S machines/web -B $(WEB)/cmake -DVL_WERROR=ON \
	  -DVL_WEB_OUTPUT=$(abspath $(WEB))
	$(WEB_ENV) cmake --build $(WEB)/cmake -j$(JOBS)

serve-web: web
	@echo "valounari: http://127.0.0.1:$(WEB_PORT)/"
	/usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB)

check-web: web build
	/usr/bin/python3 tests/web/web_test.py --site $(WEB) --native $(BUILD)/valounari
	/usr/bin/python3 tests/web/webkit_test.py --site $(WEB) --native $(BUILD)/valounari || \
	  [ $$? -eq 77 ]
	/usr/bin/python3 tests/web/firefox_test.py --site $(WEB) --native $(BUILD)/valounari || \
	  [ $$? -eq 77 ]

# The page's figures in BENCHMARKS.md: size, load to the first circle, idle CPU, key latency.
bench-web: web
	/usr/bin/python3 bench/web_bench.py --site $(WEB)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-bench build-fuzz $(WEB)
