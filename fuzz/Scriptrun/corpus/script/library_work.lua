local s = (""):rep(2147483647)
local z = ("\0"):rep(5000) local b = z < z
local f = ("%99.99f|%q|%s"):format(1e308, z, z)
local t = {} for i = 1, 300 do t[i] = i % 7 end
table.sort(t) table.sort(t, function(a, b) return a > b end)
local c = table.concat(t, ("-"):rep(50), 1, 300)
table.insert(t, -100000, 1) table.remove(t, 1)
local u = {unpack(t, 1, 7000)}
local n = tonumber(("9"):rep(4000)) .. tostring(n) .. math.max(1, 2, 3) .. select("#", 1, 2)
local g = getn({n = 1e6}) tinsert({n = 1e6}, 1, 0) table.maxn(t) table.foreach(t, function() end)
local co = coroutine.wrap(function() local big = ("y"):rep(600000) coroutine.yield(big < big) end) co()
