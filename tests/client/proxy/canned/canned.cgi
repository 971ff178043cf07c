#!/bin/sh
# Canned replies for the service proxy's tests. Each operation, named after
# the "#" of the request's SOAPAction, always gets the same kind of reply:
#   getWordById, addExpression  200 text/xml, a TExpression that describes the
#                               request: id = body length, gid = client port,
#                               lang = "type=<Content-Type>;action=<SOAPAction>",
#                               value = the request's <expression> text
#   modifyGroup                 200 "text/html; charset=utf-8", a TGroup (7, "charset accepted")
#   getGroups                   500 text/xml, a SOAP fault "Canned fault for getGroups"
#   deleteWord                  404 text/html
#   addGroup                    200 text/html
#   getWordsByGroupId           200 text/plain
#   modifyExpression            200 TEXT/HTML
# A GET of canned.cgi/wsdl answers canned.wsdl.in with this program's address.
PATH=/usr/bin:/bin
export LC_ALL=C

if [ "${REQUEST_METHOD:-}" = GET ] && [ "${PATH_INFO:-}" = /wsdl ]; then
  printf 'Status: 200 OK\r\nContent-Type: text/xml\r\n\r\n'
  sed "s|@ADDRESS@|http://${HTTP_HOST:-127.0.0.1}${SCRIPT_NAME:-}|" "$(dirname "$(readlink -f "$0")")/canned.wsdl.in"
  exit 0
fi

action=${HTTP_SOAPACTION:-}
operation=${action##*#}
operation=${operation%\"}
length=${CONTENT_LENGTH:-0}
body=$(head -c "$length")

escape() { printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }

envelope_open='<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" xmlns:NS2="urn:GlossixServiceIntf">'
envelope_close='</SOAP-ENV:Body></SOAP-ENV:Envelope>'

reply() {  # status, content type, body
  printf 'Status: %s\r\nContent-Type: %s\r\n\r\n%s' "$1" "$2" "$3"
}

echo_request() {
  # The expression's text is already escaped in the request; it goes back as it came.
  expression=$(printf '%s' "$body" | sed -n 's/.*<expression[^>]*>\([^<]*\)<\/expression>.*/\1/p')
  lang=$(escape "type=${CONTENT_TYPE:-};action=$action")
  reply "200 OK" "text/xml" "$envelope_open<NS1:${operation}Response xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\"><return href=\"#1\"/></NS1:${operation}Response><NS2:TExpression id=\"1\" xsi:type=\"NS2:TExpression\"><id xsi:type=\"xsd:int\">$length</id><gid xsi:type=\"xsd:int\">${REMOTE_PORT:-0}</gid><lang xsi:type=\"xsd:string\">$lang</lang><value xsi:type=\"xsd:string\">$expression</value></NS2:TExpression>$envelope_close"
}

html='<html><head></head><body><h1>Not SOAP</h1></body></html>'

case "$operation" in
  getWordById|addExpression) echo_request ;;
  modifyGroup)
    reply "200 OK" "text/html; charset=utf-8" "$envelope_open<NS1:modifyGroupResponse xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\"><return href=\"#1\"/></NS1:modifyGroupResponse><NS2:TGroup id=\"1\" xsi:type=\"NS2:TGroup\"><id xsi:type=\"xsd:int\">7</id><group xsi:type=\"xsd:string\">charset accepted</group></NS2:TGroup>$envelope_close" ;;
  getGroups)
    reply "500 Internal Server Error" "text/xml" "$envelope_open<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Canned fault for getGroups</faultstring></SOAP-ENV:Fault>$envelope_close" ;;
  deleteWord) reply "404 Not Found" "text/html" "$html" ;;
  addGroup) reply "200 OK" "text/html" "$html" ;;
  getWordsByGroupId) reply "200 OK" "text/plain" "not SOAP" ;;
  modifyExpression) reply "200 OK" "TEXT/HTML" "$html" ;;
  *) reply "400 Bad Request" "text/plain" "unknown operation" ;;
esac
