-- wrk script for bench/fastcgi_bench.sh: POSTs one SOAP operation of the
-- dictionary again and again. From the environment:
--   OPERATION   the operation (getWordById by default), with the fixed
--               arguments below (those of bench/soap_load.cpp)
--   EXPECT      the text every answer must hold; the operation's response
--               element by default, empty for the floor program
-- Answers with another status or without the text count as failures; the
-- number is printed at the end as "failures N".
local operation = os.getenv("OPERATION") or "getWordById"
local expect = os.getenv("EXPECT") or (operation .. "Response")

local function int(name, value) return '<' .. name .. ' xsi:type="xsd:int">' .. value .. '</' .. name .. '>' end
local function str(name, value) return '<' .. name .. ' xsi:type="xsd:string">' .. value .. '</' .. name .. '>' end
local arguments = {
  addGroup = str("name", "bench"),
  modifyGroup = int("id", 1) .. str("name", "Állatok"),
  addExpression = int("id", -1) .. str("lang", "EN") .. int("gid", 99) .. str("expression", "bench"),
  modifyExpression = int("id", 1) .. str("lang", "HU") .. int("gid", 1) .. str("expression", "kutya"),
  getGroups = "",
  getWordById = int("id", 5) .. str("lang", "HU"),
  getWordsByGroupId = int("gid", 1) .. str("lang", "HU"),
  deleteWord = int("id", 1000000000) .. str("lang", "HU"),
}

local function envelope(args)
  return '<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" ' ..
    'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">' ..
    '<SOAP-ENV:Body><NS1:' .. operation .. ' xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">' ..
    args .. '</NS1:' .. operation .. '></SOAP-ENV:Body></SOAP-ENV:Envelope>'
end

wrk.method = "POST"
wrk.headers["Content-Type"] = "text/xml"
wrk.headers["SOAPAction"] = '"urn:GlossixServiceIntf-IGlossixService#' .. operation .. '"'
wrk.body = envelope(arguments[operation] or "")

local threads = {}
function setup(thread)
  table.insert(threads, thread)
end

answers, failures = 0, 0
function response(status, headers, body)
  answers = answers + 1
  if status ~= 200 or (expect ~= "" and not body:find(expect, 1, true)) then
    failures = failures + 1
  end
end

function done(summary, latency, requests)
  local total = 0
  for _, thread in ipairs(threads) do total = total + thread:get("failures") end
  io.write(string.format("failures %d\n", total))
end
