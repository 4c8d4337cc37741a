-- wrk: sign-ins, each request as the next of many users (TW_EMAILS, one a line).
local emails = {}
for line in io.lines(os.getenv("TW_EMAILS")) do
  emails[#emails + 1] = line
end
local password = os.getenv("TW_PASSWORD")
local next_user = 0

function init(args)
  next_user = math.random(#emails)
end

function request()
  next_user = next_user % #emails + 1
  local body = '{"email":"' .. emails[next_user] .. '","password":"' .. password .. '"}'
  return wrk.format("POST", "/api/auth/login", { ["Content-Type"] = "application/json" }, body)
end
