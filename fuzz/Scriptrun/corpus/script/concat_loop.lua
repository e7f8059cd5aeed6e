local s=("x"):rep(1e6) while 1 do local t=s..s end
