/* Floor of the FastCGI benchmark: the cheapest FastCGI responder, a libfcgi
   accept loop that reads the request body and writes a fixed answer. Served
   by the same lighttpd configuration as glossixServer's workers, it measures
   what the web server and the FastCGI protocol cost. Built by
   bench/fastcgi_bench.sh with -lfcgi. */
#include <fcgiapp.h>

int main(void) {
  FCGX_Request request;
  char body[4096];
  FCGX_Init();
  FCGX_InitRequest(&request, 0, 0);
  while (FCGX_Accept_r(&request) >= 0) {
    while (FCGX_GetStr(body, sizeof body, request.in) > 0) {
    }
    FCGX_PutS("Status: 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 3\r\n\r\nok\n", request.out);
    FCGX_Finish_r(&request);
  }
  return 0;
}
