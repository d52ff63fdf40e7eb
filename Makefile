# The entry points of the README.
#   make test   installs dependencies, configures, builds and runs every test; among them (label Fuzz)
#               the fuzz targets' seeds, hostile fixtures and regressions replayed once through the
#               replay program of the same tree (scripts/measure-test-cost.sh measures what it costs)
#   make bench  builds the benchmarks (Release) without running them
#   make run [BUNDLE=DIR] [FRAMES=N] [SCRIPT=FILE] [API=auto|gles3|gles2|metal-shim|none]
#            [CLOCK=virtual|real] [AUDIO=auto|device|null]  builds and
#               runs the headless player on a bundle (DIR/Data/mainData); without BUNDLE on the sample
#               bundle the build generates (build/SampleBundle); SCRIPT is an event script
#               (Tools/SampleData/SampleInput.script); every 60th frame is captured into build/Captures
#   make race [RACE_FRAMES=N] [API=...]  builds the game bundle's tool, the race-only bundle (build/RaceBundle)
#               and the player, and races it headless: the boot level's launcher goes to the race,
#               Tools/GameData/RaceInput.script holds the accelerator, every 60th frame is captured into
#               build/RaceCaptures; the car laps once, the race summary is printed ("kavra-race summary:"
#               lines), and the race ends by itself in the results scene (status 0) well within the bound
#   make game [GAME_FRAMES=N] [API=...]  builds the tool, the game's bundle of 27 levels (build/GameBundle)
#               with its journey script and seeded preferences, and the player, and plays the journey
#               headless: a fresh copy of the seeded preferences (build/GamePreferences), the splash to the
#               main screen through a race and its results, one PNG per screen into build/GameCaptures;
#               the script ends the run (status 0) within the frame bound, and the player prints the summary
#   make play [BUNDLE=DIR] [SCRIPT=FILE] [API=...] [SIZE=WxH]  builds and runs the player in a desktop
#               window on the real clock (mouse as touches, arrows or WASD as tilt, Escape as the back
#               key, R turns the screen, gamepads as controllers; closing the window ends the run)
#   make tsan   builds a separate tree under ThreadSanitizer and runs the tests that start threads
#   make fuzz   builds the fuzz targets as libFuzzer programs and their seed writer with clang-16 in
#               build-fuzz/ (scripts/fuzz.sh fuzzes with them)
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
FRAMES ?= 600
RACE_FRAMES ?= 12000
GAME_FRAMES ?= 20000

# ccache shares objects between clones of this tree on the same machine.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 10G
# The garbage collector scans stacks; fake stacks hide live objects from it. The thread-storage hook
# misreads the sizes of drivers' thread-local blocks under this toolchain (see GLContext.cpp).
export ASAN_OPTIONS ?= detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS ?= second_deadlock_stack=1

.PHONY: deps configure build test bench run race game play tsan fuzz clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug

# A Debug tree with every test program takes about 18 GiB: say so before the link fails for want of it.
build: configure
	@avail=$$(df -Pk $(BUILD_DIR) | awk 'NR==2 {print int($$4 / 1048576)}'); \
	  if [ "$$avail" -lt 20 ]; then echo "warning: $$avail GiB free beside $(BUILD_DIR); the Debug tree needs about 18 GiB"; fi
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 600

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRA_BENCHMARKS=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)

fuzz: deps
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVRA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target KavraFuzzTargets

run: build
	$(BUILD_DIR)/Classes/kavra-player --bundle "$(or $(BUNDLE),$(BUILD_DIR)/SampleBundle)" --frames $(FRAMES) \
		$(if $(SCRIPT),--script "$(SCRIPT)") $(if $(API),--api $(API)) \
		$(if $(CLOCK),--clock $(CLOCK)) $(if $(AUDIO),--audio $(AUDIO)) \
		--capture --capture-dir "$(BUILD_DIR)/Captures" --capture-every 60
	@echo "Captures (every 60th frame, PNG): $(abspath $(BUILD_DIR))/Captures"

race: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target race-bundle kavra-player
	$(BUILD_DIR)/Classes/kavra-player --bundle "$(BUILD_DIR)/RaceBundle" --frames $(RACE_FRAMES) \
		--script Tools/GameData/RaceInput.script $(if $(API),--api $(API)) \
		--capture --capture-dir "$(BUILD_DIR)/RaceCaptures" --capture-every 60
	@echo "Race captures (every 60th frame, PNG): $(abspath $(BUILD_DIR))/RaceCaptures"

game: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target game-bundle kavra-player
	rm -rf "$(BUILD_DIR)/GamePreferences" "$(BUILD_DIR)/GameCaptures" "$(BUILD_DIR)/GameHome"
	mkdir -p "$(BUILD_DIR)/GamePreferences" "$(BUILD_DIR)/GameHome"
	cp "$(BUILD_DIR)/GameBundle/SeededPreferences/preferences.bin" "$(BUILD_DIR)/GamePreferences/"
	$(BUILD_DIR)/Classes/kavra-player --bundle "$(abspath $(BUILD_DIR))/GameBundle" --frames $(GAME_FRAMES) \
		--preferences "$(abspath $(BUILD_DIR))/GamePreferences" --home "$(abspath $(BUILD_DIR))/GameHome" \
		--script "$(abspath $(BUILD_DIR))/GameBundle/journey.script" \
		$(if $(API),--api $(API)) --capture-dir "$(abspath $(BUILD_DIR))/GameCaptures"
	@echo "Journey captures (one PNG per screen): $(abspath $(BUILD_DIR))/GameCaptures"

play: build
	$(BUILD_DIR)/Classes/kavra-player --bundle "$(or $(BUNDLE),$(BUILD_DIR)/SampleBundle)" --window $(SIZE) \
		--clock real $(if $(SCRIPT),--script "$(SCRIPT)") $(if $(API),--api $(API)) \
		$(if $(AUDIO),--audio $(AUDIO))

# Not part of CI's run (time). Tests labelled NoThreadSanitizer cannot pass under the tool
# (cmake/KavraTestLabels.cmake says why for each).
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVRA_SANITIZE=OFF -DKAVRA_THREAD_SANITIZER=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && ctest -j $(JOBS) -L Threaded -LE NoThreadSanitizer --output-on-failure --timeout 600

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(TSAN_DIR) $(FUZZ_DIR)
