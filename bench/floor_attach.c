/* Floor of the dictionary benchmark: the least a process can do to answer
   getWordById from the database. It attaches (user and character set UTF8,
   as the server does), runs one select in one transaction, commits, detaches
   and writes the text as a CGI answer. The database comes from
   FLOOR_DATABASE. Linked with the client library by bench/dict_bench.sh. */
#include <ibase.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failed(const ISC_STATUS* status) {
  if (status[0] == 1 && status[1]) {
    isc_print_status(status);
    return 1;
  }
  return 0;
}

int main(void) {
  const char* name = getenv("FLOOR_DATABASE");
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
  char dpb[64];
  int n = 0;
  dpb[n++] = isc_dpb_version1;
  dpb[n++] = isc_dpb_user_name;
  dpb[n++] = 6;
  memcpy(dpb + n, "SYSDBA", 6);
  n += 6;
  dpb[n++] = isc_dpb_lc_ctype;
  dpb[n++] = 4;
  memcpy(dpb + n, "UTF8", 4);
  n += 4;
  if (!name || isc_attach_database(status, 0, name, &db, (short)n, dpb), failed(status)) return 1;
  if (isc_start_transaction(status, &tr, 1, &db, 0, NULL), failed(status)) return 1;
  if (isc_dsql_allocate_statement(status, &db, &stmt), failed(status)) return 1;

  XSQLDA* out = (XSQLDA*)calloc(1, XSQLDA_LENGTH(2));
  out->version = SQLDA_VERSION1;
  out->sqln = 2;
  const char* sql = "select expression,gid from expressions where id=5 and lang='HU'";
  if (isc_dsql_prepare(status, &tr, &stmt, 0, sql, 3, out), failed(status)) return 1;
  char text[1024];
  int gid = 0;
  short nulls[2];
  out->sqlvar[0].sqldata = text;
  out->sqlvar[0].sqlind = &nulls[0];
  out->sqlvar[1].sqldata = (char*)&gid;
  out->sqlvar[1].sqlind = &nulls[1];
  if (isc_dsql_execute(status, &tr, &stmt, 1, NULL), failed(status)) return 1;
  if (isc_dsql_fetch(status, &stmt, 1, out) != 0) return 1;
  isc_dsql_free_statement(status, &stmt, DSQL_drop);
  if (isc_commit_transaction(status, &tr), failed(status)) return 1;
  if (isc_detach_database(status, &db), failed(status)) return 1;

  unsigned short length = *(unsigned short*)text;
  printf("Status: 200 OK\r\nContent-Type: text/plain\r\n\r\n%.*s %d\n", (int)length, text + 2, gid);
  fflush(stdout);
  /* Like the server, leave without the library's exit handlers: the answer is out. */
  _exit(0);
}
