-- wrk script: the game's busiest requests, mixed evenly over many players.
--   getrecord (an opponent, and every other time the battle against it), saverecord (a challenge
--   record), savedata, getweeklycups
-- MODE=saverecord: challenge record uploads only.
-- Players come from the file named by the environment variable PLAYERS: one "user_id token" a line.
-- Run with one connection per thread (-t64 -c64): a battle follows its own getrecord answer.
-- Usage: PLAYERS=players.txt wrk -t64 -c64 -d20s -s bench/server_mix.lua http://127.0.0.1:PORT

local players = {}
local threads = {}
local mode = os.getenv("MODE") or "mix"
-- Pairs each board deals: a record never holds more.
local boardPairs = { 28, 17, 22, 25, 36, 29, 24, 32, 32, 38, 20, 20, 21, 29, 21, 28, 22, 30, 28, 28, 28, 50 }
local asked = nil    -- the player whose getrecord is on the way
local battle = nil   -- the battle to upload next: player, record, board

local function loadPlayers()
  local path = os.getenv("PLAYERS") or "players.txt"
  for line in io.lines(path) do
    local id, token = line:match("^(%S+)%s+(%S+)$")
    if id then players[#players + 1] = { id = id, token = token } end
  end
  assert(#players > 0, "no players in " .. path)
end

function setup(thread)
  thread:set("failed", 0)
  threads[#threads + 1] = thread
end

function init(args)
  loadPlayers()
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
end

-- A record of n pairs: one sample a pair, about 2 s apart, closed by the end mark.
local function replay(n)
  local rubies = math.random(0, 999999)
  local parts = { "0.0,0," .. rubies }
  local t = 0
  for i = 1, n do
    t = t + math.random(8, 40)
    parts[#parts + 1] = string.format("%d.%d,%d,%d", t / 10, t % 10, i, rubies)
  end
  parts[#parts + 1] = string.format("%d.%d,END,END", (t + 5) / 10, (t + 5) % 10)
  return table.concat(parts, "|")
end

local function headersOf(p)
  return {
    ["Authorization"] = "Bearer " .. p.token,
    ["Content-Type"] = "application/x-www-form-urlencoded",
  }
end

local function record(p, board, extra)
  local body = "replay_data=" .. replay(math.random(5, boardPairs[board])) .. "&chall_index=" .. board .. extra
  return wrk.format("POST", "/saverecord/" .. p.id, headersOf(p), (body:gsub("|", "%%7C")))
end

function request()
  if battle then
    local b = battle
    battle = nil
    return record(b.player, b.board, "&battle_result=win&battle_cups=" .. math.random(1, 9) ..
      "&battle_opponent_record_id=" .. b.record)
  end
  local p = players[math.random(#players)]
  local kind = mode == "saverecord" and 2 or math.random(4)
  if kind == 1 then
    asked = p
    return wrk.format("POST", "/getrecord/" .. p.id .. "/22", headersOf(p), "ruby=30")
  elseif kind == 2 then
    return record(p, math.random(22), "")
  elseif kind == 3 then
    local body = "total_ruby=" .. math.random(0, 5000) .. "&user_exp=" .. math.random(0, 3000)
    return wrk.format("POST", "/savedata/" .. p.id, headersOf(p), body)
  else
    return wrk.format("POST", "/getweeklycups/0/" .. p.id, headersOf(p), "user_id=" .. p.id)
  end
end

function response(status, headers, body)
  if asked then
    local id = body:match('"record_id":"(%d+)"')
    local board = body:match('"chall_index":"(%d+)"')
    if id and board and math.random(2) == 1 then
      battle = { player = asked, record = id, board = tonumber(board) }
    end
    asked = nil
  end
  if status ~= 200 or not body:find('"errorcode":1', 1, true) then
    failed = failed + 1
  end
end

function done(summary, latency, requests)
  local failed = 0
  for _, t in ipairs(threads) do failed = failed + t:get("failed") end
  io.write(string.format("requests %d in %.1f s: %.0f req/s; latency p50 %.2f ms, p99 %.2f ms, max %.2f ms; failed %d; socket errors %d\n",
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000, failed,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
