xpcall(function() while 1 do end end, function() while 1 do end end)
