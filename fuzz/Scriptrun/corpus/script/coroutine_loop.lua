while 1 do coroutine.resume(coroutine.create(function() while 1 do end end)) end
