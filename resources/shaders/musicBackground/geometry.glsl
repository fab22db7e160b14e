#version 410 core

// The glow's point becomes its box.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 gBox[];

// Size of the UI space in UI units (its origin is at 0, 0).
uniform vec2 uFrameSize;

out vec2 fCoords; // 0 to 1 across the box, y down

void Corner(vec2 parUI, vec2 parCoords)
{
	vec2 relative = parUI / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	fCoords = parCoords;
	EmitVertex();
}

void main()
{
	vec4 box = gBox[0] * 2560.0;
	Corner(box.xy, vec2(0.0, 0.0));
	Corner(box.zy, vec2(1.0, 0.0));
	Corner(box.xw, vec2(0.0, 1.0));
	Corner(box.zw, vec2(1.0, 1.0));
	EndPrimitive();
}
