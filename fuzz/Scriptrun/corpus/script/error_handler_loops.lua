_ERRORMESSAGE = function(m) while 1 do end
error(m) end
error("x")
