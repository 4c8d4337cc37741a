-- wrk: GET or PUT /api/state, each request as the next of many users.
-- TW_TOKENS names a file of bearer tokens, one a line; TW_BODY (PUT) the week to send.
local method = os.getenv("TW_METHOD") or "GET"
local tokens = {}
for line in io.lines(os.getenv("TW_TOKENS")) do
  tokens[#tokens + 1] = line
end
local body = nil
if method == "PUT" then
  local file = io.open(os.getenv("TW_BODY"), "rb")
  body = file:read("*a")
  file:close()
end

local next_user = 0

function init(args)
  next_user = math.random(#tokens)
end

function request()
  next_user = next_user % #tokens + 1
  local headers = { ["Authorization"] = "Bearer " .. tokens[next_user] }
  if body then
    headers["Content-Type"] = "application/json"
  end
  return wrk.format(method, "/api/state", headers, body)
end
