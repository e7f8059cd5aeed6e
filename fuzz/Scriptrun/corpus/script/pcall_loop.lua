while 1 do pcall(function() while 1 do end end) end
