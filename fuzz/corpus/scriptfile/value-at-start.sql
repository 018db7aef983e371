#DECLARE VAR_T "
	-- = w:VAR_T:'VAR_T:_--OLD
/
:VAR_T:'
/
