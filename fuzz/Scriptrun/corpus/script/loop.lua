x = 1
for i = 1, 10 do x = x + i end
return strsub(format("%d", x), 1, 2)
