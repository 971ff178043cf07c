/* The cost of one remote attach and detach, as the CGI program pays it on
   every call: attaches with the user SYSDBA, the password from
   ATTACH_PASSWORD and the character set UTF8, detaches, COUNT times after one
   unmeasured round. Prints the median and the mean of attach+detach in
   milliseconds. With "hold", one more attachment stays open during the loop,
   so that the server keeps the database open between the timed attaches.
   Built by bench/fastcgi_bench.sh with -lfbclient.
     attach_loop DATABASE COUNT [hold] */
#include <ibase.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static int round_trip(const char* database, const char* dpb, short length) {
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_attach_database(status, 0, database, &db, length, dpb);
  if (status[0] == 1 && status[1]) {
    isc_print_status(status);
    return 0;
  }
  isc_detach_database(status, &db);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* password = getenv("ATTACH_PASSWORD");
  int count = atoi(argv[2]);
  char dpb[300];
  int n = 0;
  dpb[n++] = isc_dpb_version1;
  dpb[n++] = isc_dpb_user_name;
  dpb[n++] = 6;
  memcpy(dpb + n, "SYSDBA", 6);
  n += 6;
  if (password) {
    size_t p = strlen(password);
    dpb[n++] = isc_dpb_password;
    dpb[n++] = (char)p;
    memcpy(dpb + n, password, p);
    n += (int)p;
  }
  dpb[n++] = isc_dpb_lc_ctype;
  dpb[n++] = 4;
  memcpy(dpb + n, "UTF8", 4);
  n += 4;
  if (!round_trip(argv[1], dpb, (short)n)) return 1;
  isc_db_handle held = 0;
  if (argc > 3 && strcmp(argv[3], "hold") == 0) {
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, argv[1], &held, (short)n, dpb);
    if (status[0] == 1 && status[1]) {
      isc_print_status(status);
      return 1;
    }
  }
  double* ms = calloc((size_t)count, sizeof *ms);
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    double start = now_ms();
    if (!round_trip(argv[1], dpb, (short)n)) return 1;
    ms[i] = now_ms() - start;
    sum += ms[i];
  }
  if (held) {
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &held);
  }
  qsort(ms, (size_t)count, sizeof *ms, compare);
  printf("%10.2f %10.2f\n", ms[count / 2], sum / count);
  return 0;
}
