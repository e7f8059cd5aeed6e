local t={} for k,v in ("a=1, b=2"):gmatch("(%w+)=(%w+)") do t[k]=v end
local s=string.gsub("$x %b() (y)", "%$(%w+)", {x="1"}) s=s:gsub("%b()", "") s:match("^%s*(.-)%s*$") s:find("%f[%a]%a+")
