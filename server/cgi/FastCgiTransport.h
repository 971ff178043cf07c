// The FastCGI transport: when the web server starts the program with a
// listening socket as its standard input (lighttpd's mod_fastcgi, Apache's
// mod_fcgid, spawn-fcgi), the process stays and answers request after request
// on it through libfcgi, each with HandleWebRequest fed from the request's
// parameters and streams. The CGI transport is StandardStreams.
#pragma once

#include "server/web/RequestHandler.h"

namespace glossix::web {

// True when standard input is a socket that is not connected (a listening
// socket): the process was started as a FastCGI responder.
bool StandardInputIsFastCgiListener();

// Answers FastCGI requests on standard input until SIGTERM or SIGINT asks the
// worker to end (the request in progress is answered first) or accepting
// fails. Both signals stay blocked in the process from here on; the worker
// reads them from a descriptor. Each request gets fresh request, response and
// web module objects; an error in one request is answered by the handler and
// the worker goes on; a request still running at its deadline ends the worker
// (the web server starts another), and so does a request refused in the
// engine's recovery window by a worker that has loaded the engine
// (ProcessEndsForRecovery), once it is answered. Answers the process's exit
// status: 0 after a stop signal or for the recovery window, 1 when accepting
// failed.
int ServeFastCgi(RequestLimits limits);

}  // namespace glossix::web
