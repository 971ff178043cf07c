/* Floor of the dictionary benchmark: the cheapest CGI program, a compiled
   process that writes a fixed answer. Built by bench/dict_bench.sh. */
#include <stdio.h>

int main(void) {
  fputs("Status: 200 OK\r\nContent-Type: text/plain\r\n\r\nok\n", stdout);
  return 0;
}
