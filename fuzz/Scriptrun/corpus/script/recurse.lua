local function f(n) return f(n + 1) + 1 end
return call(f, {1}, "x")
