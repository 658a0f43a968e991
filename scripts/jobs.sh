# Sourced by test.sh and scripts/engine_tests.sh: sets jobs, the number of compile and test
# jobs: one per core (or VARDECK_JOBS from the environment), but no more than about 1.5 GB of
# free memory each: the sanitizer build's test files are heavy and too many at once run the
# machine out of memory.
jobs="${VARDECK_JOBS:-$(nproc)}"
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1500000 ))
if [ "$mem_jobs" -lt 1 ]; then mem_jobs=1; fi
if [ "$mem_jobs" -lt "$jobs" ]; then jobs="$mem_jobs"; fi
