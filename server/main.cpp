// glossixServer: one CGI request per process.
#include <cstdio>

int main() {
  std::fputs("Status: 200 OK\r\nContent-Type: text/html\r\nContent:\r\n\r\nGlossix", stdout);
  return 0;
}
