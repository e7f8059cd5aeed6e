_ERRORMESSAGE = function(m) error(m) end
error("x")
