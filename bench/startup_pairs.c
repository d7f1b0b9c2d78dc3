/* Whole processes timed in turn: each round runs every command once, in order, its standard
 * output on /dev/null; a command's wall and CPU time (user + system, from wait4) are divided by
 * the last command's in the same round. Prints, per command, the median wall time and the
 * medians of those per-round ratios: a machine that speeds up or slows down moves the command
 * and its yardstick together.
 *   startup_pairs ROUNDS COMMAND [ARG...] [-- COMMAND [ARG...]]...   (the last one: the yardstick)
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { MaxCommands = 8, WarmRounds = 20 };

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void run(char** argv, double* wall, double* cpu) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const double start = now();
  if (posix_spawn(&pid, argv[0], &actions, NULL, argv, environ) != 0) {
    perror(argv[0]);
    exit(1);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("wait4");
    exit(1);
  }
  *wall = now() - start;
  *cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s: ended with status %d\n", argv[0], status);
    exit(1);
  }
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int n) {
  qsort(values, (size_t)n, sizeof *values, by_value);
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char** argv) {
  const int rounds = argc > 2 ? atoi(argv[1]) : 0;
  if (rounds < 1) {
    fprintf(stderr, "usage: startup_pairs ROUNDS COMMAND [ARG...] [-- COMMAND [ARG...]]...\n");
    return 2;
  }
  char** commands[MaxCommands];
  int count = 0;
  commands[count++] = argv + 2;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    if (count == MaxCommands) {
      fprintf(stderr, "startup_pairs: at most %d commands\n", MaxCommands);
      return 2;
    }
    argv[i] = NULL;
    commands[count++] = argv + i + 1;
  }
  double* wall = calloc((size_t)(count * rounds), sizeof *wall);
  double* wall_ratio = calloc((size_t)(count * rounds), sizeof *wall_ratio);
  double* cpu_ratio = calloc((size_t)(count * rounds), sizeof *cpu_ratio);
  double* cpu = calloc((size_t)count, sizeof *cpu);
  if (!wall || !wall_ratio || !cpu_ratio || !cpu) return 1;
  for (int r = 0; r < WarmRounds; ++r)
    for (int c = 0; c < count; ++c) run(commands[c], &cpu[c], &cpu[c]);
  for (int r = 0; r < rounds; ++r) {
    for (int c = 0; c < count; ++c) run(commands[c], &wall[c * rounds + r], &cpu[c]);
    const double floor_wall = wall[(count - 1) * rounds + r], floor_cpu = cpu[count - 1];
    for (int c = 0; c < count; ++c) {
      wall_ratio[c * rounds + r] = wall[c * rounds + r] / floor_wall;
      /* CPU time is counted in microseconds: a yardstick at 0 says nothing. */
      cpu_ratio[c * rounds + r] = floor_cpu > 0 ? cpu[c] / floor_cpu : 1.0;
    }
  }
  for (int c = 0; c < count; ++c) {
    printf("%s", commands[c][0]);
    for (char** arg = commands[c] + 1; *arg; ++arg) printf(" %s", *arg);
    printf("\n  median %.3f ms; against the last, medians of %d rounds: %.3f x wall, %.3f x CPU\n",
           median(wall + c * rounds, rounds) * 1e3, rounds, median(wall_ratio + c * rounds, rounds),
           median(cpu_ratio + c * rounds, rounds));
  }
  return 0;
}
