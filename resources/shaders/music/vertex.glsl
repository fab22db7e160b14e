#version 410 core

// The music view: each rectangle comes as one line of two vertices, the
// first carrying the top-left corner and the fill colour, the second the
// size and the edge colour, all in window pixels (y down).
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;

out vec2 gValue;
out vec4 gColor;

void main()
{
	gValue = position;
	gColor = color;
	gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
