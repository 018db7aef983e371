-- salaries

   select abc
  from emp
